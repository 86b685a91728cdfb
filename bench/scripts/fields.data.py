# Data for the fields task: a million records of five blank-separated fields.
import sys

seed = 5
lines = []
for i in range(1000000):
    seed = (seed * 1103515245 + 12345) % 2**31
    v = (seed >> 8) % 1000
    lines.append('r%d  %s %d %d.5 end\n' % (i, 'abcdefgh'[i % 8] * (1 + i % 5), v, i % 97))
with open(sys.argv[1], 'w') as out:
    out.write(''.join(lines))
