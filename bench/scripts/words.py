# Word frequencies: the number of distinct words and the 20 most frequent, most frequent first
# (equal counts in word order).
import sys

count = {}
with open(sys.argv[1]) as f:
    for line in f:
        for w in line.split():
            count[w] = count.get(w, 0) + 1
order = sorted(count, key=lambda w: (-count[w], w))
print(len(order))
for w in order[:20]:
    print(w, count[w])
