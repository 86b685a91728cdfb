# Sums the third field of every record.
import sys

total = 0
with open(sys.argv[1], 'rb') as f:
    for line in f:
        total += int(line.split()[2])
print(total)
