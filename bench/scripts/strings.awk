# String building: appending pieces to a line, and joining short lists.
BEGIN {
  i = 0; total = 0; line = ""
  while (i < 1000000) {
    line = line "item" i ";"
    if (length(line) > 1000) { total += length(line); line = "" }
    i++
  }
  total += length(line)
  j = 0; count = 0
  while (j < 100000) {
    n = 0
    k = 0
    while (k < 10) { parts[++n] = j + k; k++ }
    s = parts[1]
    for (m = 2; m <= n; m++) s = s "," parts[m]
    count += length(s)
    j++
  }
  printf "%d %d\n", total, count
}
