# Substitution: in place and rebuilt, /g with empty matches, /i, the empty pattern, run-time
# patterns, the answer, the loop guard, and the byte before each search start.

=== in place and rebuilt, once and global, with the count as the answer
--- script
$_ = "aaa"; $n = s/a/b/g; print "$n $_\n";
$_ = "aaa"; $n = s/a/xyz/g; print "$n $_\n";
$_ = "abc"; $n = s/x*/-/g; print "$n $_\n";
$_ = "   x"; $n = s/^\s+//; print "$n [$_]\n";
$_ = "hello world"; $n = s/o/0/; print "$n $_\n";
$_ = "abcdef"; s/e/E/; print "$_\n"; s/b/B/; print "$_\n"; s/cd//; print "$_\n";
$_ = "abcdef"; s/ab/X/; print "$_\n"; s/ef/Y/; print "$_\n";
$_ = "abc"; $n = s/z/y/; print "[$n] $_\n";
$_ = "abc"; $n = s/z/y/g; print "[$n] $_\n";
$s = "a.b.c"; $n = ($s =~ s/\./-/g); print "$n $s\n";
$s = "x"; $n = ($s !~ s/x/y/); print "[$n] $s\n";
$s = "x"; $n = ($s !~ s/q/y/); print "[$n] $s\n";
--- stdout
3 bbb
3 xyzxyzxyz
4 -a-b-c-
1 [x]
1 hell0 world
abcdEf
aBcdEf
aBEf
Xcdef
XcdY
[0] abc
[0] abc
2 a-b-c
[] y
[1] x
=== the replacement sees each match's groups
--- script
$_ = "one two"; s/(\w+)/<$1>/g; print "$_\n";
$_ = "k1=v1,k2=v2"; s/(\w+)=(\w+)/$2=$1/g; print "$_\n";
$_ = "abc"; s/b/[$&]/; print "$_\n";
$_ = "abc"; s/b/[$`|$']/; print "$_\n";
$_ = "aaa"; s/a/\n/g; print "$_|\n";
$_ = "a\\b"; s/\\/\//; print "$_\n";
$_ = "x"; s/x/a\tb/; print "$_\n";
--- stdout
<one> <two>
v1=k1,v2=k2
a[b]c
a[a|c]c



|
a/b
a	b
=== \b, \B and ^ see the text as it was during s///g in place
--- script
$_ = "xx"; s/\bx/ /g; print "[$_]\n";
$_ = "xx xx"; s/\Bx/-/g; print "[$_]\n";
$_ = "aaa"; s/^a//g; print "[$_]\n";
$_ = "abab"; s/\bab//g; print "[$_]\n";
$_ = "a a"; s/\ba/bb/g; print "[$_]\n";
--- stdout
[ x]
[x- x-]
[aa]
[ab]
[bb bb]
=== /i, /o, the empty pattern and run-time patterns
--- script
$_ = "aAbB"; $n = s/a/x/gi; print "$n $_\n";
$_ = "Hello"; s/HELLO/bye/i; print "$_\n";
"abc" =~ /b/; $_ = "bbb"; $n = s//X/; print "$n $_\n";
"abc" =~ /b/; $_ = "bbb"; $n = s//XY/g; print "$n $_\n";
$p = "o+"; $_ = "foo boo"; s/$p/0/g; print "$_\n";
for ($i = 0; $i < 3; $i++) { $q = substr("abc", $i, 1); $_ = "abc"; s/$q/_/; print; } print "\n";
for ($i = 0; $i < 3; $i++) { $q = substr("abc", $i, 1); $_ = "abc"; s/$q/_/o; print; } print "\n";
$_ = "a1b22"; s/(\d+)/<$1>/g; print "$_\n";
--- stdout
2 xxbB
bye
1 Xbb
3 XYXYXY
f0 b0
_bca_cab_
_bc_bc_bc
a<1>b<22>
=== a substitution on an element, a number and a studied value
--- script
$a[1] = "x-y"; $a[1] =~ s/-/+/; print "$a[1]\n";
$h{k} = "p q"; $h{k} =~ s/ /_/; print "$h{k}\n";
$n = 12345; $n =~ s/3/-/; print "$n\n";
$n = 100; $n =~ s/0$/1/; print $n + 1, "\n";
$s = "hay needle hay"; study $s; $s =~ s/needle/pin/; print "$s ", ($s =~ /needle/ ? "y" : "n"), "\n";
--- stdout
x+y
p_q
12-45
102
hay pin hay n
