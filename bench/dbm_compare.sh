#!/bin/sh
# Times storing and then reading 8,000 keys through a hash bound to a dbm database in vesk,
# against the same work with Python 3's gdbm module (dbm.gnu); prints both times (the best of
# five runs) and Python's time divided by vesk's (above 1: vesk is faster).
# Usage: bench/dbm_compare.sh path/to/vesk [python3]   (the Python needs dbm.gnu)
set -e
VESK=${1:-build/interp/vesk}
PYTHON=${2:-python3}
"$PYTHON" -c 'import dbm.gnu' 2>/dev/null || { echo "$PYTHON has no dbm.gnu" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/store_read.vk" <<'VK'
dbmopen(%h, $ARGV[0], 0644) || die "cannot create $ARGV[0]\n";
for ($i = 0; $i < 8000; $i++) { $h{"key$i"} = "value $i"; }
dbmclose(%h);
dbmopen(%h, $ARGV[0], -1) || die "cannot open $ARGV[0]\n";
$t = 0;
for ($i = 0; $i < 8000; $i++) { $t += length($h{"key$i"}); }
dbmclose(%h);
print "$t\n";
VK
cat > "$WORK/store_read.py" <<'PY'
import dbm.gnu
import sys
db = dbm.gnu.open(sys.argv[1], 'n', 0o644)
for i in range(8000):
    db[b'key%d' % i] = b'value %d' % i
db.close()
db = dbm.gnu.open(sys.argv[1], 'r')
t = 0
for i in range(8000):
    t += len(db[b'key%d' % i])
db.close()
print(t)
PY
"$PYTHON" - "$VESK" "$PYTHON" "$WORK" <<'PY'
import os, subprocess, sys, time
vesk, python, work = sys.argv[1:4]
def best(argv, clean):
    times, out = [], None
    for _ in range(5):
        for f in clean:
            if os.path.exists(f):
                os.remove(f)
        start = time.perf_counter()
        proc = subprocess.run(argv, capture_output=True)
        if proc.returncode != 0:
            sys.exit("%s failed: %s" % (argv[0], proc.stderr.decode("latin-1")))
        out = proc.stdout
        times.append(time.perf_counter() - start)
    return min(times), out
v_db = os.path.join(work, 'vdb')
p_db = os.path.join(work, 'pdb')
tv, ov = best([vesk, os.path.join(work, 'store_read.vk'), v_db], [v_db + '.pag', v_db + '.dir'])
tp, op = best([python, os.path.join(work, 'store_read.py'), p_db], [p_db])
if ov != op:
    sys.exit('outputs differ: vesk %r, python %r' % (ov, op))
print('vesk    %.1f ms' % (tv * 1000))
print('python3 %.1f ms (dbm.gnu)' % (tp * 1000))
print('python3 / vesk = %.2f' % (tp / tv))
PY
