# Loop control: next on one pass in five, an inner loop left by last on the others.
i = 0
total = 0
while i < 2000000:
    i += 1
    if i % 5 == 0:
        continue
    k = 0
    while True:
        k += 1
        if k > 2:
            break
    total += k + i % 3
print(total)
