#!/usr/bin/env python3
"""Times the script benchmarks in vesk and in the interpreters a user would pick instead.

Each task in bench/scripts/ exists as TASK.vk, TASK.awk (run by gawk and mawk), TASK.lua and
TASK.py. Every program must print the same text; the best of several runs is kept, and the
table shows each peer's time divided by vesk's (above 1: vesk is faster). A task that reads
data has a generator TASK.data.py: it is run once with a file name in a fresh temporary folder,
and that file is then the argument of every program of the task. A peer without its program
for a task shows "-".

    python3 bench/run_bench.py --vesk build/interp/vesk [--runs 3] [TASK ...]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, 'scripts')

PEERS = [
    ('gawk', ['gawk', '-f'], '.awk'),
    ('mawk', ['mawk', '-f'], '.awk'),
    ('lua5.4', ['lua5.4'], '.lua'),
    ('python3', [sys.executable], '.py'),
]


def run(argv, runs):
    best = None
    output = None
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.run(argv, capture_output=True)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            raise SystemExit('%s failed (%d): %s' % (' '.join(argv), proc.returncode,
                                                    proc.stderr.decode('latin-1')))
        output = proc.stdout
        best = elapsed if best is None else min(best, elapsed)
    return best, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--vesk', required=True)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('tasks', nargs='*')
    opts = parser.parse_args()
    tasks = opts.tasks or sorted(f[:-3] for f in os.listdir(SCRIPTS) if f.endswith('.vk'))
    peers = [p for p in PEERS if shutil.which(p[1][0])]
    header = '%-10s %9s' % ('task', 'vesk s') + ''.join(' %12s' % ('/' + p[0]) for p in peers)
    print(header)
    failed = False
    scratch = tempfile.mkdtemp(prefix='vesk-bench-')
    try:
        for task in tasks:
            failed = run_task(task, opts, peers, scratch) or failed
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print('(peer time / vesk time: above 1 means vesk is faster)')
    return 1 if failed else 0


def task_data(task, scratch):
    """The data file of a task (generated now), as an argument list."""
    generator = os.path.join(SCRIPTS, task + '.data.py')
    if not os.path.exists(generator):
        return []
    path = os.path.join(scratch, task + '.data')
    subprocess.run([sys.executable, generator, path], check=True)
    return [path]


def run_task(task, opts, peers, scratch):
    failed = False
    data = task_data(task, scratch)
    try:
        vesk_time, expected = run([opts.vesk, os.path.join(SCRIPTS, task + '.vk')] + data,
                                  opts.runs)
        row = '%-10s %9.3f' % (task, vesk_time)
        for name, argv, suffix in peers:
            if not os.path.exists(os.path.join(SCRIPTS, task + suffix)):
                row += ' %12s' % '-'  # a task this peer cannot do
                continue
            peer_time, out = run(argv + [os.path.join(SCRIPTS, task + suffix)] + data,
                                 opts.runs)
            if out != expected:
                failed = True
                row += ' %12s' % 'DIFFERS'
                sys.stderr.write('%s: %s printed %r, vesk %r\n' % (task, name, out[:200],
                                                                   expected[:200]))
            else:
                row += ' %12.2f' % (peer_time / vesk_time)
        print(row, flush=True)
    finally:
        for path in data:
            os.remove(path)
    return failed


if __name__ == '__main__':
    sys.exit(main())
