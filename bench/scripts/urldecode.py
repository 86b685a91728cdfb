# Decodes URL-encoded query strings: pairs, their total decoded length, and every
# 20000th line decoded.
import re
import sys

escape = re.compile(r'%(..)')
pairs = 0
total = 0
line = 0
out = sys.stdout
with open(sys.argv[1]) as f:
    for q in f:
        shown = []
        for pair in q[:-1].split('&'):
            k, v = pair.split('=', 1)
            v = escape.sub(lambda m: chr(int(m.group(1), 16)), v.replace('+', ' '))
            pairs += 1
            total += len(k) + len(v)
            if line % 20000 == 0:
                shown.append('%s=[%s] ' % (k, v))
        if line % 20000 == 0:
            out.write(''.join(shown) + '\n')
        line += 1
print(pairs, total)
