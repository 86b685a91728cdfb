# Rewrites every user@host token as "host!user"; prints the count and the length of the text.
import re
import sys

pattern = re.compile(rb'(\w+)@(\w+)')
n = 0
total = 0
with open(sys.argv[1], 'rb') as f:
    for line in f:
        r, k = pattern.subn(rb'\2!\1', line)
        n += k
        total += len(r)
print(n, total)
