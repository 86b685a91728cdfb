#!/bin/sh
# Times line counting (also by vesk's other line-read loops), line copying and printf of a million
# records in vesk and in other tools doing the same work with the same output, with wc -l and cat
# as the physical limit.
# Usage: bench/io_compare.sh path/to/vesk   (needs gawk, mawk, lua5.4, python3)
set -e
VESK=${1:-build/interp/vesk}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 - "$WORK/data.txt" <<'PY'
import sys
out = open(sys.argv[1], 'w')
seed, size = 1, 0
while size < 40 * 1024 * 1024:
    seed = (seed * 1103515245 + 12345) % 2**32
    n = 10 + (seed >> 16) % 61
    line = ''.join(chr(97 + (i * 7 + n) % 26) for i in range(n)) + '\n'
    out.write(line)
    size += len(line)
PY
F="$WORK/data.txt"
echo "data: $(wc -c < "$F") bytes, $(wc -l < "$F") lines"
cat > "$WORK/count.vk" <<'VK'
while (<>) { $n++; $b += length($_); } print "$n $b\n";
VK
cat > "$WORK/count_assign.vk" <<'VK'
while ($l = <>) { $n++; $b += length($l); } print "$n $b\n";
VK
cat > "$WORK/count_defined.vk" <<'VK'
while (defined($l = <>)) { $n++; $b += length($l); } print "$n $b\n";
VK
cat > "$WORK/count_named.vk" <<'VK'
open(F, $ARGV[0]) || die; $h = "F"; while (<$h>) { $n++; $b += length($_); } print "$n $b\n";
VK
cat > "$WORK/copy.vk" <<'VK'
while (<>) { print; }
VK
# %d is a 16-bit conversion in vesk: the record numbers need the long one.
cat > "$WORK/printf.vk" <<'VK'
for ($i = 0; $i < 1000000; $i++) { printf("%6ld %-10s %8.2f\n", $i, "name", $i * 0.25); }
VK
cat > "$WORK/count.lua" <<'LUA'
local n, b = 0, 0
for l in io.lines(arg[1], "L") do n = n + 1; b = b + #l end
print(n .. " " .. b)
LUA
cat > "$WORK/copy.lua" <<'LUA'
local out = io.stdout
for l in io.lines(arg[1], "L") do out:write(l) end
LUA
cat > "$WORK/printf.lua" <<'LUA'
local out = io.stdout
for i = 0, 999999 do out:write(string.format("%6d %-10s %8.2f\n", i, "name", i * 0.25)) end
LUA
cat > "$WORK/count.py" <<'PY'
import sys
n = b = 0
with open(sys.argv[1], 'rb') as f:
    for l in f:
        n += 1; b += len(l)
print(n, b)
PY
cat > "$WORK/copy.py" <<'PY'
import sys
out = sys.stdout.buffer
with open(sys.argv[1], 'rb') as f:
    for l in f:
        out.write(l)
PY
cat > "$WORK/printf.py" <<'PY'
import sys
w = sys.stdout.write
for i in range(1000000):
    w("%6d %-10s %8.2f\n" % (i, "name", i * 0.25))
PY
# Each command runs several times (RUNS, default 7); the best time is shown, and its output is
# compared with the reference output of the group (the first command's, or the data itself for
# copying). The clock is read around the process itself, so no tool pays for the timing.
RUNS=${RUNS:-7}
cat > "$WORK/best_time.py" <<'PY'
import subprocess, sys, time
runs, out = int(sys.argv[1]), sys.argv[2]
best = None
for _ in range(runs):
    with open(out, 'wb') as f:
        start = time.perf_counter()
        code = subprocess.run(sys.argv[3:], stdout=f, stderr=subprocess.STDOUT).returncode
        took = time.perf_counter() - start
    if code != 0:
        print('failed')
        sys.exit(0)
    best = took if best is None else min(best, took)
print('%.4f' % best)
PY
REF=""
t() {  # label, command...
  label=$1; shift
  best=$(python3 "$WORK/best_time.py" "$RUNS" "$WORK/out" "$@")
  if [ "$best" = failed ]; then echo "($label failed)"; best=0; fi
  if [ -z "$REF" ]; then cp "$WORK/out" "$WORK/ref"; REF="$WORK/ref"; fi
  if [ "$CHECK" = no ]; then same="(limit)"; elif cmp -s "$WORK/out" "$REF"; then same="same output"; else same="OUTPUT DIFFERS"; fi
  printf '%-18s %7.4f s  %s\n' "$label" "$best" "$same"
}
group() { echo "== $1"; REF="$2"; CHECK=yes; }
group "count lines and bytes of 40 MB" ""
t "vesk" "$VESK" "$WORK/count.vk" "$F"
t "gawk" gawk '{ n++; b += length($0) + 1 } END { print n, b }' "$F"
t "mawk" mawk '{ n++; b += length($0) + 1 } END { print n, b }' "$F"
t "lua5.4" lua5.4 "$WORK/count.lua" "$F"
t "python3" python3 "$WORK/count.py" "$F"
CHECK=no; t "wc -l" wc -l "$F"
group "the other line-read loops of vesk, same count" ""
t "while (<>)" "$VESK" "$WORK/count.vk" "$F"
t "\$l = <>" "$VESK" "$WORK/count_assign.vk" "$F"
t "defined(\$l = <>)" "$VESK" "$WORK/count_defined.vk" "$F"
t "<\$h>" "$VESK" "$WORK/count_named.vk" "$F"
group "copy line by line" "$F"
t "vesk" "$VESK" "$WORK/copy.vk" "$F"
t "gawk" gawk '{ print }' "$F"
t "mawk" mawk '{ print }' "$F"
t "lua5.4" lua5.4 "$WORK/copy.lua" "$F"
t "python3" python3 "$WORK/copy.py" "$F"
CHECK=no; t "cat > /dev/null" sh -c 'cat "$1" > /dev/null' sh "$F"
group "printf of a million records" ""
t "vesk" "$VESK" "$WORK/printf.vk"
t "gawk" gawk 'BEGIN { for (i = 0; i < 1000000; i++) printf("%6d %-10s %8.2f\n", i, "name", i * 0.25) }'
t "mawk" mawk 'BEGIN { for (i = 0; i < 1000000; i++) printf("%6d %-10s %8.2f\n", i, "name", i * 0.25) }'
t "lua5.4" lua5.4 "$WORK/printf.lua"
t "python3" python3 "$WORK/printf.py"
