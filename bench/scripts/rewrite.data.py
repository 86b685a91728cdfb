# Data for the rewrite task: 20 MB of text lines, some holding user@host tokens.
import sys

WORDS = ['mail', 'from', 'to', 'sent', 'the', 'report', 'ann', 'bob', 'carol', 'dave',
         'list', 'reply', 'asap', 'note', 'x1', 'y22', 'zeta', 'host7', 'relay', 'box']
seed = 11
lines = []
size = 0
while size < 20 * 1024 * 1024:
    seed = (seed * 1103515245 + 12345) % 2**31
    n = 3 + (seed >> 8) % 10
    words = []
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) % 2**31
        k = (seed >> 8) % 100
        if k < 12:
            words.append(WORDS[k] + '@' + WORDS[(k * 7 + 3) % 20])
        else:
            words.append(WORDS[k % 20])
    line = ' '.join(words) + '\n'
    lines.append(line)
    size += len(line)
with open(sys.argv[1], 'w') as out:
    out.write(''.join(lines))
