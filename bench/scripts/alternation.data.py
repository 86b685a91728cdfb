# Data for the alternation task: 40 MB of log-like lines, some naming an error kind.
import sys

WORDS = ['alpha', 'beta', 'gamma', 'delta', 'request', 'reply', 'queue', 'node', 'disk',
         'cache', 'worker', 'timer', 'socket', 'user', 'session', 'status', 'ok', 'done',
         'retry', 'wait', 'error', 'fatal', 'panic', 'errand', 'fat', 'pan']
seed = 7
lines = []
size = 0
while size < 40 * 1024 * 1024:
    seed = (seed * 1103515245 + 12345) % 2**31
    n = 4 + (seed >> 8) % 9
    words = []
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) % 2**31
        k = (seed >> 8) % 200
        words.append(WORDS[k % 20] if k >= 6 else WORDS[20 + k])
    line = ' '.join(words) + '\n'
    lines.append(line)
    size += len(line)
with open(sys.argv[1], 'w') as out:
    out.write(''.join(lines))
