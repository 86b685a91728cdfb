# Integer and float arithmetic with a modulus, five million passes.
i = 0
total = 0
f = 0.0
while i < 5000000:
    total = (total + i * 7) % 1000003
    f = f + i * 0.5
    i += 1
print(total, int(f))
