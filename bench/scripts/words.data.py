# Data for the words task: 5 million words on lines of 4 to 15, with a skewed vocabulary.
import sys

seed = 13
vocab = []
for i in range(5000):
    seed = (seed * 1103515245 + 12345) % 2**31
    n = 2 + (seed >> 8) % 8
    w = ''
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) % 2**31
        w += chr(97 + (seed >> 8) % 26)
    vocab.append(w + str(i % 10))
lines = []
words = 0
while words < 5000000:
    seed = (seed * 1103515245 + 12345) % 2**31
    n = 4 + (seed >> 8) % 12
    line = []
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) % 2**31
        r = (seed >> 8) % 5000
        line.append(vocab[(r * r) // 5000])
    lines.append(' '.join(line) + '\n')
    words += n
with open(sys.argv[1], 'w') as out:
    out.write(''.join(lines))
