# Conditions decided by the compiled fast tests (constants, a variable's truth, string and
# numeric comparison with a constant, constant pattern text, chop, reading a line), the cases
# where a fast test cannot decide and the condition is evaluated, and the jump tables made of
# runs of such tests. Also comparison chains, which do not parse.

=== constant conditions and a variable's truth
--- script
print "a" if 1; print "b" if 0; print "c" unless 0; print "d" unless "x"; print "\n";
$w[0] = "0"; $w[1] = ""; $w[2] = "00"; $w[3] = "0.0"; $w[4] = " 0"; $w[6] = 0.0; $w[7] = "a";
for ($i = 0; $i < 8; $i++) { $v = $w[$i]; if ($v) { print "T"; } else { print "F"; } }
print "\n";
--- stdout
ac
FFTTTFFT
=== string equality and its negated forms
--- script
$s[0] = "abc"; $s[1] = "abd"; $s[2] = "ab"; $s[3] = ""; $s[4] = "abcd";
for ($i = 0; $i < 6; $i++) {
    $x = $s[$i];
    print "eq" if $x eq "abc";
    print "ne" if $x ne "abc";
    print "lt" if $x lt "abc";
    print "gt" if $x gt "abc";
    print " ";
}
print "\n";
--- stdout
eq negt nelt nelt negt nelt 
=== numeric comparison with a constant
--- script
$n[0] = 4; $n[1] = 5; $n[2] = 6; $n[3] = "5.0"; $n[4] = "5abc"; $n[5] = -1;
for ($i = 0; $i < 7; $i++) {
    $x = $n[$i];
    print "<" if $x < 5; print "=" if $x == 5; print ">" if $x > 5;
    print "l" if $x <= 5; print "g" if $x >= 5; print "!" if $x != 5;
    print " ";
}
print "\n";
--- stdout
<l! =lg >g! =lg =lg <l! <l! 
=== == on a text that is not a number warns in the fast test under -w
--- args
-w
--- script
$s = "abc";
if ($s == 0) { print "zero\n"; }
if ($s != 0) { print "not zero\n"; }
--- stdout
zero
--- stderr
Possible use of == on string value at test.vk line 2.
=== a fast test that decides only one way falls back to the whole condition
--- script
for ($i = 0; $i < 4; $i++) {
    $x = $i & 1 ? "abc" : "xyz";
    $y = $i & 2;
    print "and" if $x eq "abc" && $y;
    print "or" if $x eq "abc" || $y;
    print "nand" unless $x eq "abc" && $y;
    print ".";
}
print "\n";
--- stdout
nand.ornand.ornand.andor.
=== constant pattern text decides without the matcher
--- script
$_ = "xxabcxx";
print "1" if /abc/; print "2" if /abd/; print "3" if !/abd/; print "4" if $_ !~ /abc/;
print "5" if /^xx/; print "6" if /^ab/; print "7" unless /^xx/;
$t = "abc"; print "8" if $t =~ /^abc/; print "9" if $t =~ /bc/;
print "\n";
--- stdout
13589
=== the match variables after a decided constant pattern
--- script
$_ = "head-body-tail";
if (/body/) { print "[$`][$&][$']\n"; }
$_ = "prefix rest";
if (/^prefix/) { print "[$`][$&][$']\n"; }
--- stdout
[head-][body][-tail]
[][prefix][ rest]
=== chop as a condition cuts one character a pass
--- script
$s = "abc";
while (chop($s)) { print "[$s]"; }
print "\n";
$n = 10; if (chop($n)) { print "$n\n"; }
$e = ""; if (chop($e)) { print "never\n"; } else { print "empty\n"; }
--- stdout
[ab][a][]
1
empty
=== a run of string tests becomes a jump table by first character
--- script
$v[0] = "apple"; $v[1] = "banana"; $v[2] = "cherry"; $v[3] = "avocado"; $v[4] = "";
$v[5] = "zebra"; $v[6] = "b"; $v[7] = "\377";
for ($i = 0; $i < 8; $i++) {
    $x = $v[$i];
    if ($x eq "apple") { print "A"; }
    elsif ($x eq "banana") { print "B"; }
    elsif ($x eq "cherry") { print "C"; }
    elsif ($x eq "avocado") { print "V"; }
    else { print "-"; }
}
print "\n";
--- stdout
ABCV----
=== a run of numeric tests becomes a jump table
--- script
$v[0] = 1; $v[1] = 2; $v[2] = 3; $v[3] = 4; $v[4] = 0; $v[5] = 2.5; $v[6] = -7; $v[7] = 100;
$v[8] = "3x";
for ($i = 0; $i < 9; $i++) {
    $x = $v[$i];
    if ($x == 1) { print "one"; }
    elsif ($x == 2) { print "two"; }
    elsif ($x == 3) { print "three"; }
    elsif ($x == 4) { print "four"; }
    else { print "other"; }
    print " ";
}
print "\n";
--- stdout
one two three four other other other other three 
=== a numeric jump table with ranges
--- script
$v[0] = -5; $v[1] = 0; $v[2] = 1; $v[3] = 2; $v[4] = 3; $v[5] = 4; $v[6] = 9;
for ($i = 0; $i < 7; $i++) {
    $x = $v[$i];
    if ($x < 1) { print "low"; }
    elsif ($x <= 2) { print "mid"; }
    elsif ($x == 3) { print "three"; }
    elsif ($x >= 4) { print "high"; }
    print " ";
}
print "\n";
--- stdout
low low mid mid three high high 
=== comparison operators do not chain
--- script
$a = 1;
print 1 < 2 < 3;
--- stderr
syntax error in file test.vk at line 2, next 2 tokens "2 <"
Execution of test.vk aborted due to compilation errors.
--- status
255
=== equality operators do not chain
--- script
$a = 1;
if ($a == 1 == 1) { print "x"; }
--- stderr
syntax error in file test.vk at line 2, next 2 tokens "1 =="
Execution of test.vk aborted due to compilation errors.
--- status
255
