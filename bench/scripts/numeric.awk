# Integer and float arithmetic with a modulus, five million passes.
BEGIN {
  i = 0; sum = 0; f = 0
  while (i < 5000000) {
    sum = (sum + i * 7) % 1000003
    f = f + i * 0.5
    i++
  }
  printf "%d %.0f\n", sum, f
}
