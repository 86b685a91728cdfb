# Data for the urldecode task: 200,000 URL-encoded query strings (printable ASCII only).
import sys

NAMES = ['q', 'name', 'city', 'page', 'sort', 'msg', 'tag', 'lang']
TEXT = 'abcdefghij klmnop&=+%/?#:;,.!ABCDEFG0123456789'
seed = 3
lines = []
for i in range(200000):
    pairs = []
    seed = (seed * 1103515245 + 12345) % 2**31
    for j in range(2 + (seed >> 8) % 4):
        seed = (seed * 1103515245 + 12345) % 2**31
        value = []
        for k in range(3 + (seed >> 8) % 15):
            seed = (seed * 1103515245 + 12345) % 2**31
            c = TEXT[(seed >> 8) % len(TEXT)]
            if c == ' ':
                value.append('+')
            elif c.isalnum() or c in '.':
                value.append(c)
            else:
                value.append('%%%02X' % ord(c))
        pairs.append(NAMES[(i + j) % len(NAMES)] + '=' + ''.join(value))
    lines.append('&'.join(pairs) + '\n')
with open(sys.argv[1], 'w') as out:
    out.write(''.join(lines))
