# Building and reading a hash of 8,000 keys, ten times over.
total = 0
for rnd in range(10):
    h = {}
    for i in range(8000):
        h["key" + str(i)] = i + rnd
    for i in range(8000):
        total += h["key" + str(i)]
    total += len(list(h.keys()))
print(total)
