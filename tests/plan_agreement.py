#!/usr/bin/env python3
"""Random programs, each computed twice: once in the forms the executor plans (planned
statements, compiled numeric trees, loops run as rings, line-reading rings, planned subroutine
bodies) and once in forms it runs the general way (list context, a call in the loop's body, a
command a plan cannot hold). Every pair of lines a program prints must agree, and no program may
fail or write to standard error.

Usage: plan_agreement.py --vesk PATH [--start N] [--count N] [--keep DIR]
A failing program is written to DIR (default: the current directory) as agreement_SEED.vk.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

VARS = ['$a', '$b', '$c', '$d']
CONSTS = ['0', '1', '2', '3', '7', '-1', '-5', '0.5', '2.5', '-0.25', '1000003', '65536',
          '2147483647', '2147483648', '4294967295', '-2147483648', '1e10', '3.7', '13', '100',
          '"12abc"', '"3"', '""', '" 4 "']
OPS = ['+', '-', '*', '/', '%', '+', '-', '*', '%']
COMPARISONS = ['<', '>', '<=', '>=', '==', '!=']


def expression(rng, depth=0):
    r = rng.random()
    if depth > 3 or r < 0.3:
        return rng.choice(VARS) if rng.random() < 0.6 else rng.choice(CONSTS)
    if r < 0.38:
        return 'length(%s)' % rng.choice(VARS)
    if r < 0.45:
        return '(%s %s %s)' % (expression(rng, depth + 1), rng.choice(COMPARISONS),
                               expression(rng, depth + 1))
    op = rng.choice(OPS)
    right = expression(rng, depth + 1)
    # A constant zero divisor is refused when the script is compiled.
    if op in '/%' and right in ('0', '""'):
        right = rng.choice(VARS)
    return '(%s %s %s)' % (expression(rng, depth + 1), op, right)


def straight_line(rng, lines):
    """A planned assignment or update, then the same in list context."""
    for _ in range(12):
        e = expression(rng)
        if rng.random() < 0.5:
            lines.append('eval { $r = %s; }; print "A", ($@ ? "err" : $r), "\\n";' % e)
            lines.append('eval { @l = (%s); }; print "A", ($@ ? "err" : $l[0]), "\\n";' % e)
        else:
            t = rng.choice(VARS)
            op = rng.choice(['+=', '-=', '*=', '/=', '%='])
            lines.append('$s = %s; eval { $s %s %s; }; print "U", ($@ ? "err" : $s), "\\n";'
                         % (t, op, e))
            lines.append('$s = %s; eval { @l = ($s %s %s); }; print "U", ($@ ? "err" : $l[0]), '
                         '"\\n";' % (t, op, e))


def loop_body(rng):
    body = []
    for _ in range(rng.randint(2, 5)):
        k = rng.random()
        t = rng.choice(['$x', '$y', '$z'])
        if k < 0.3:
            body.append('%s = %s;' % (t, expression(rng, 2).replace('$a', '$i')))
        elif k < 0.5:
            body.append('%s %s %s;' % (t, rng.choice(['+=', '-=', '*=', '%=']),
                                       rng.choice(['3', '7', '$i', '2.5', '1000003'])))
        elif k < 0.65:
            body.append(rng.choice(['%s++;', '%s--;', '++%s;', '--%s;']) % t)
        elif k < 0.8:
            body.append('next if %s %% %d == %d;' % (rng.choice(['$i', t]), rng.randint(2, 6),
                                                     rng.randint(0, 2)))
        elif k < 0.9:
            body.append('last if %s %s %s;' % (t, rng.choice(COMPARISONS),
                                               rng.choice(['50', '1e6', '-30', '0'])))
        else:
            body.append('$k = 0; while (1) { $k++; last if $k > %d; }' % rng.randint(0, 3))
    return ' '.join(body)


# Starting values of loop variables: numbers, and texts the increment steps as texts.
STARTS = ['1', '2', '-3', '0.5', '"az"', '"Zz"', '"a9"', '"zz99"', '""', '" 3"', '"x"']


def loops(rng, lines):
    """A loop run as a ring, then the same loop with a call in its body; a foreach over an
    array, its variable an alias, the same way."""
    body = loop_body(rng)
    n = rng.randint(1, 60)
    starts = '$x = %s; $y = %s; $z = %s;' % tuple(rng.choice(STARTS) for _ in range(3))
    for extra in ('', ' &noop;'):
        lines.append('%s $i = 0; $k = 0;' % starts)
        lines.append('eval { while ($i < %d) { $i++;%s %s } };' % (n, extra, body))
        lines.append('print "L", ($@ ? "err" : ""), " $i $x $y $z $k\\n";')
    items = ', '.join(rng.choice(STARTS + CONSTS) for _ in range(rng.randint(0, 6)))
    step = rng.choice(['$e++;', '$e += 2;', '$e = $e * 3 % 7;', '$s += $e;', '--$e;'])
    for extra in ('', ' &noop;'):
        lines.append('@arr = (%s); $s = 0; foreach $e (@arr) {%s %s $s += length($e); }' %
                     (items, extra, step))
        lines.append('print "F $s @arr\\n";')


def subroutines(rng, lines):
    """A recursive subroutine with a planned body, then the same with a general command."""
    guard = rng.choice(['<', '<='])
    base = rng.choice(['$n', '1', '$n * 2', '0'])
    combine = rng.choice(['&F($n - 1) + &F($n - 2)', '&F($n - 1) * 2 - $n',
                          '&F($n - 2) + $n % 3', '(&F($n - 1) + 1) % 1000003'])
    extra = rng.choice(['', 'local($m) = $n;', '$count++;'])
    for name, pad in (('P', ''), ('G', 'if ($n eq "zz") { print "never"; }')):
        lines.append('sub %s { local($n) = @_; %s %s return %s if $n %s 1; return %s; }'
                     % (name, pad, extra, base, guard, combine.replace('F', name)))
    arg = rng.randint(0, 12)
    lines.append('$count = 0; $p = &P(%d); $pc = $count; $count = 0; $g = &G(%d); '
                 'print "S $p $pc\\n"; print "S $g $count\\n";' % (arg, arg))
    lines.append('@p = (&P(%d), &P(%d)); @g = (&G(%d), &G(%d)); print "T @p\\n"; '
                 'print "T @g\\n";' % (arg, arg // 2, arg, arg // 2))


# Texts a number body returns or measures: numbers, texts that start with one, and others.
TEXTS = ['"3abc"', '""', '"12"', '" 4 "', '"1e1"', '"x"', '"-2.5z"', '"0x10"']
# Arguments smaller than $n for any $n of 1 or more: a recursion ends below 1.
SMALLER = ['$n - 1', '$n - 2', '$n / 2', '$n % 3 - 1', '$n - 1.5']


def number_guard(rng, kind):
    """A condition on $n, written with if or unless: for the base, true for every $n below 1;
    else true below a small bound, above a large one, or at one value, so that the last return
    still runs for some $n (a body is made a number body once each of its commands has run)."""
    if kind == 'base':
        bound = rng.choice(['1', '2'])
    elif kind == 'low':
        bound = rng.choice(['2', '3', '4.5', '$lim', 'length($t)'])
    elif kind == 'high':
        bound = rng.choice(['6', '7.5', '9'])
    else:
        return rng.choice(['if $n == 3', 'unless $n != 2', 'if $n != $n'])
    if kind == 'high':
        return rng.choice(['if $n > %s', 'if $n >= %s', 'unless $n <= %s', 'if %s < $n']) % bound
    return rng.choice(['if $n < %s', 'if $n <= %s', 'unless $n > %s', 'unless $n >= %s',
                       'if %s > $n']) % bound


def number_value(rng):
    """A returned value: a variable, a constant (some texts), or a numeric expression."""
    r = rng.random()
    if r < 0.35:
        return rng.choice(['$n', '$t', '$lim'])
    if r < 0.43:
        return rng.choice(TEXTS + ['7', '-1', '0.5'])
    return '%s %s %s' % (rng.choice(['$n', 'length($t)', '$t']), rng.choice(['+', '-', '*']),
                         rng.choice(['1', '$n', 'length($n)', '$t']))


def number_term(rng, calls, depth=0):
    """A numeric expression over $n, constants, length and calls given a smaller number."""
    r = rng.random()
    if depth > 2 or r < 0.3:
        return rng.choice(['$n', '$t', '3', '0.5', '"2x"', 'length($t)', 'length($n)'])
    if r < 0.6 and calls:
        return '&%s(%s)' % (rng.choice(calls), rng.choice(SMALLER))
    op = rng.choice(['+', '-', '*', '+', '-', '%', '/'])
    right = number_term(rng, calls, depth + 1)
    if op in '%/':
        # A divisor that is never zero, so that the twins' messages need not be compared.
        right = rng.choice(['7', '2.5', '-3'])
    return '(%s %s %s)' % (number_term(rng, calls, depth + 1), op, right)


def guarded_return(rng, value, guard):
    """`return V if C;`, or the same as a block: `if (C) { return V; }` (unless likewise)."""
    if rng.random() < 0.6:
        return 'return %s %s;' % (value, guard)
    word, condition = guard.split(' ', 1)
    return '%s (%s) {\n return %s;\n }' % (word, condition, value)


def number_sub(rng, name, calls):
    """The body of a number-shaped subroutine: its base, other guarded returns, and a return
    whose expression has at most two calls of the number subroutines (and maybe one of H)."""
    steps = [guarded_return(rng, number_value(rng), number_guard(rng, 'base'))]
    for _ in range(rng.randint(0, 3)):
        kind = rng.choice(['low', 'high'] * 4 + ['equal'])
        steps.append(guarded_return(rng, number_value(rng), number_guard(rng, kind)))
    used = [rng.choice(calls) for _ in range(rng.randint(1, 2))]
    if rng.random() < 0.4:
        used.append('H')
    expr = number_term(rng, [], 1)
    for f in used:
        # The call on either side: what is read of $n after it (its number, its length) must
        # be the caller's again.
        call = '&%s(%s)' % (f, rng.choice(SMALLER))
        swap = rng.random() < 0.5
        left, right = (call, expr) if swap else (expr, call)
        expr = '(%s %s %s)' % (left, rng.choice(['+', '-', '*', '+']), right)
    steps.append('return %s;' % expr)
    return ' '.join(steps)


def number_bodies(rng, lines):
    """Two number-shaped subroutines that call each other and a general one, then their
    twins, each with one command more that sends it the general way."""
    lines.append('$t = %s; $lim = %s; $hc = 0;' % (rng.choice(TEXTS), rng.choice(['1', '3'])))
    lines.append('sub H { $hc++; return $_[0] * 2 + $n; }')
    bodies = [number_sub(rng, f, ['F1', 'F2']) for f in ('F1', 'F2')]
    for prefix, pad in (('P', ''), ('G', 'if ($n eq "zz") { print "never"; } ')):
        for i, body in enumerate(bodies):
            lines.append('sub %s%d { local($n) = @_; %s%s }'
                         % (prefix, i + 1, pad, body.replace('&F', '&' + prefix)))
    top = rng.randint(5, 9)
    for prefix in ('P', 'G'):
        lines.append('$hc = 0; $n = "out"; @r = (); for $k (0 .. %d) { eval { $v = &%s1($k + 0); '
                     '$w = &%s2($k * 1.5) + 1; }; push(@r, $@ ? "err" : "$v/$w"); }' %
                     (top, prefix, prefix))
        lines.append('print "N @r $hc $n\\n";')


def data_file(rng, path):
    """Lines of random lengths, some past a vector block, and at times one past the stream's
    buffer (a record stays within the 64 KB a value holds)."""
    long_line = rng.random() < 0.3
    with open(path, 'w') as out:
        for _ in range(rng.randint(0, 400)):
            r = rng.random()
            n = rng.randint(0, 70) if r < 0.9 else rng.randint(60, 200)
            if long_line and r > 0.99:
                n, long_line = rng.randint(33000, 40000), False
            out.write(''.join(rng.choice('ab0 \t') for _ in range(n)) + '\n')
        out.write(rng.choice(['', '0', 'tail', '\n']))


def line_reading(rng, lines, path):
    """Reading loops run as rings, then the same loops with a call in their bodies."""
    separator = rng.choice(['', '$/ = "0";', '$/ = "a";', '$/ = "";', '$/ = "ab";'])
    form = rng.choice([('<F>', '$_'), ('$l = <F>', '$l'), ('defined($l = <F>)', '$l')])
    body = rng.choice(['$n++; $b += length(%s);', '$n++;', '$b += length(%s) * 2; $n += 1;',
                       '$n++; next if $n % 3 == 0; $b += length(%s);'])
    body = body.replace('%s', form[1])
    for extra in ('', ' &noop;'):
        lines.append('{ local($/) = "\\n"; %s open(F, "%s") || die "open"; $n = 0; $b = 0; '
                     'while (%s) {%s %s } print "R $n $b $.\\n"; close(F); }'
                     % (separator, path, form[0], extra, body))


def program(seed, path):
    """The program of seed; its data file is written to path and read by its base name (the
    program runs in the file's folder, so no folder name has to be quoted in it)."""
    rng = random.Random(seed)
    lines = ['sub noop { 1; }']
    lines += ['%s = %s;' % (v, rng.choice(CONSTS)) for v in VARS]
    straight_line(rng, lines)
    loops(rng, lines)
    subroutines(rng, lines)
    number_bodies(rng, lines)
    data_file(rng, path)
    line_reading(rng, lines, os.path.basename(path))
    return '\n'.join(lines) + '\n'


def check(vesk, seed, work):
    data = os.path.join(work, 'data.txt')
    source = program(seed, data)
    script = os.path.join(work, 'program.vk')
    with open(script, 'w') as f:
        f.write(source)
    run = subprocess.run([vesk, 'program.vk'], capture_output=True, text=True, timeout=60,
                         cwd=work)
    if 'compilation errors' in run.stderr:  # a folded constant divisor of zero
        return None, source
    if run.returncode != 0 or run.stderr:
        return 'status %d: %s' % (run.returncode, run.stderr[:400]), source
    out = run.stdout.splitlines()
    if len(out) % 2:
        return 'an odd number of lines', source
    for first, second in zip(out[0::2], out[1::2]):
        if first != second:
            return 'differs: %r against %r' % (first, second), source
    return None, source


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--vesk', required=True)
    parser.add_argument('--start', type=int, default=1)
    parser.add_argument('--count', type=int, default=60)
    parser.add_argument('--keep', default='.')
    args = parser.parse_args()
    failures = 0
    vesk = os.path.abspath(args.vesk)
    with tempfile.TemporaryDirectory() as work:
        for seed in range(args.start, args.start + args.count):
            problem, source = check(vesk, seed, work)
            if problem:
                failures += 1
                kept = os.path.join(args.keep, 'agreement_%d.vk' % seed)
                with open(kept, 'w') as f:
                    f.write(source)
                print('seed %d: %s (program in %s)' % (seed, problem, kept))
    print('%d programs, %d failed' % (args.count, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
