# Loop control: next on one pass in five, an inner loop left by last on the others.
BEGIN {
  i = 0; sum = 0
  while (i < 2000000) {
    i++
    if (i % 5 == 0) continue
    k = 0
    while (1) { k++; if (k > 2) break }
    sum += k + i % 3
  }
  printf "%d\n", sum
}
