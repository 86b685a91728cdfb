#!/usr/bin/env python3
"""Runs a table of script cases against vesk and reports every case that differs.

A table file holds one or more cases. A case starts with a line "=== name" and
is made of sections, each starting with a line "--- section [options]":

  --- args          one line of command-line arguments, split as a shell would
                    (before the script file name, when there is a script)
  --- script [NAME] the script text, written to NAME (default "test.vk") in a
                    fresh scratch folder; NAME is passed as the script argument
  --- after         one line of arguments that come after the script name
  --- stdin         the standard input
  --- env           NAME=VALUE lines added to the environment
  --- file NAME     a fixture file created in the scratch folder
  --- stdout        the standard output expected
  --- stderr        the standard error expected
  --- status        the exit status expected (default 0)
  --- check NAME    the contents the file NAME must have after the run
  --- requires WHAT the case is skipped unless WHAT holds: a program name found
                    on the PATH, or "unprivileged" (not running as the super-user)
  --- before        shell commands run in the scratch folder before vesk; a
                    failing command fails the case
  --- then          shell commands run in the scratch folder after vesk
  --- then-stdout   the standard output expected from the "then" commands

Section texts keep their final newline; the option "nonl" drops it (for
output that does not end with a newline). stdout and stderr default to empty.
In args, after and texts, "{dir}" is the scratch folder and "{source}" the
project's top folder, "{vesk}" the interpreter under test. Each case runs with the scratch folder as its working
directory, and with a 60-second limit. A table whose every case was skipped
exits with status 77, which CTest reports as skipped.
"""
import argparse
import difflib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile


class Case:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.sections = []  # (kind, arg, options, text)

    def get(self, kind):
        for k, arg, opts, text in self.sections:
            if k == kind:
                return arg, opts, text
        return None


def parse_table(path):
    cases = []
    current = None
    section = None
    with open(path, 'rb') as f:
        data = f.read().decode('latin-1')
    lines = data.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    for number, raw in enumerate(lines, 1):
        if raw.startswith('=== '):
            current = Case(raw[4:].strip(), number)
            cases.append(current)
            section = None
            continue
        if raw.startswith('--- ') and current is not None:
            words = raw[4:].split()
            kind = words[0]
            rest = words[1:]
            opts = [w for w in rest if w == 'nonl']
            args = [w for w in rest if w != 'nonl']
            section = [kind, args[0] if args else None, opts, []]
            current.sections.append(section)
            continue
        if section is None:
            if raw.strip() and not raw.startswith('#'):
                raise SystemExit('%s:%d: text outside a section' % (path, number))
            continue
        section[3].append(raw)
    for case in cases:
        case.sections = [(k, a, o, finish_text(t, o)) for k, a, o, t in case.sections]
    return cases


def finish_text(lines, opts):
    text = '\n'.join(lines)
    if lines and 'nonl' not in opts:
        text += '\n'
    return text


VESK = ''


def expand(text, scratch, source):
    return text.replace('{dir}', scratch).replace('{source}', source).replace('{vesk}', VESK)


def missing_requirement(case):
    """The requirement of the case that does not hold here, or None."""
    got = case.get('requires')
    if not got or not got[0]:
        return None
    what = got[0]
    if what == 'unprivileged':
        return None if os.geteuid() != 0 else 'running as the super-user'
    return None if shutil.which(what) else what + ' not found'


def run_shell(text, scratch, source, env):
    return subprocess.run(['/bin/sh', '-c', expand(text, scratch, source)], capture_output=True,
                          cwd=scratch, env=env, timeout=60)


def show_diff(what, expected, actual):
    out = ['  %s differs:' % what]
    diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                'expected', 'actual', lineterm='')
    for d in diff:
        out.append('    ' + d.rstrip('\n') + ('' if d.endswith('\n') else '  (no newline)'))
    return '\n'.join(out)


def run_case(case, vesk, source):
    scratch = tempfile.mkdtemp(prefix='vkt')
    try:
        return run_in(case, vesk, source, os.path.realpath(scratch))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run_in(case, vesk, source, scratch):
    argv = [vesk]
    got = case.get('args')
    if got:
        argv += shlex.split(expand(got[2].strip(), scratch, source))
    for kind, arg, _opts, text in case.sections:
        if kind == 'file':
            path = os.path.join(scratch, arg)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(expand(text, scratch, source).encode('latin-1'))
    got = case.get('script')
    if got:
        name = got[0] or 'test.vk'
        with open(os.path.join(scratch, name), 'wb') as f:
            f.write(expand(got[2], scratch, source).encode('latin-1'))
        argv.append(name)
    got = case.get('after')
    if got:
        argv += shlex.split(expand(got[2].strip(), scratch, source))
    env = dict(os.environ)
    got = case.get('env')
    if got:
        for line in got[2].splitlines():
            if '=' in line:
                k, v = line.split('=', 1)
                env[k] = expand(v, scratch, source)
    got = case.get('before')
    if got:
        before = run_shell(got[2], scratch, source, env)
        if before.returncode != 0:
            return ['  "before" commands failed with status %d: %s'
                    % (before.returncode, before.stderr.decode('latin-1').strip())]
    got = case.get('stdin')
    stdin = expand(got[2], scratch, source).encode('latin-1') if got else b''
    try:
        proc = subprocess.run(argv, input=stdin, capture_output=True, cwd=scratch,
                              env=env, timeout=60)
    except subprocess.TimeoutExpired:
        return ['  timed out after 60 seconds']
    problems = []
    for what, actual in (('stdout', proc.stdout), ('stderr', proc.stderr)):
        got = case.get(what)
        expected = expand(got[2], scratch, source) if got else ''
        actual = actual.decode('latin-1')
        if actual != expected:
            problems.append(show_diff(what, expected, actual))
    got = case.get('status')
    status = int(got[2].strip() or '0') if got else 0
    actual_status = proc.returncode if proc.returncode >= 0 else 128 - proc.returncode
    if actual_status != status:
        problems.append('  exit status: expected %d, got %d' % (status, actual_status))
    got = case.get('then')
    if got:
        then = run_shell(got[2], scratch, source, env)
        expected = case.get('then-stdout')
        expected = expand(expected[2], scratch, source) if expected else ''
        actual = then.stdout.decode('latin-1')
        if actual != expected:
            problems.append(show_diff('"then" output', expected, actual))
    for kind, arg, _opts, text in case.sections:
        if kind != 'check':
            continue
        path = os.path.join(scratch, arg)
        try:
            with open(path, 'rb') as f:
                actual = f.read().decode('latin-1')
        except OSError as e:
            problems.append('  file %s: %s' % (arg, e.strerror))
            continue
        expected = expand(text, scratch, source)
        if actual != expected:
            problems.append(show_diff('file ' + arg, expected, actual))
    return problems


def main():
    parser = argparse.ArgumentParser(description='Run tables of vesk script cases.')
    parser.add_argument('--vesk', required=True)
    parser.add_argument('--source', default=os.getcwd())
    parser.add_argument('--only', help='run only the cases whose name contains this text')
    parser.add_argument('tables', nargs='+')
    opts = parser.parse_args()
    global VESK
    vesk = os.path.realpath(opts.vesk)
    VESK = vesk
    source = os.path.realpath(opts.source)
    failed = total = skipped = 0
    for table in opts.tables:
        for case in parse_table(table):
            if opts.only and opts.only not in case.name:
                continue
            total += 1
            why = missing_requirement(case)
            if why:
                skipped += 1
                print('SKIP %s:%d: %s (%s)' % (table, case.line, case.name, why))
                continue
            problems = run_case(case, vesk, source)
            if problems:
                failed += 1
                print('FAIL %s:%d: %s' % (table, case.line, case.name))
                print('\n'.join(problems))
    print('%d of %d cases passed, %d skipped' % (total - failed - skipped, total, skipped))
    if failed:
        return 1
    return 77 if total and skipped == total else 0


if __name__ == '__main__':
    sys.exit(main())
