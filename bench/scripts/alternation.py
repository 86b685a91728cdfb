# Counts the lines that match an alternation.
import re
import sys

pattern = re.compile(b'error|fatal|panic')
n = 0
with open(sys.argv[1], 'rb') as f:
    for line in f:
        if pattern.search(line):
            n += 1
print(n)
