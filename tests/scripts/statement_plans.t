# Statements and conditions the executor runs by a plan decided on their first run: numeric
# assignments and updates over trees, copies, stepped variables, numeric conditions. They must
# give what the general evaluation gives, in loops and out of them.

=== numeric trees assigned, updated and tested in a loop
--- script
$i = 0; $sum = 0; $f = 0; $n = 0; $d = 0;
while ($i < 20) {
    $sum = ($sum + $i * 7) % 13;
    $f = $f + $i * 0.5;
    $d -= $i / 4;
    $n += $i % 3 - 1;
    $i++;
    next if $i % 5 == 0;
    $sum *= 2;
}
print "$sum $f $d $n $i\n";
--- stdout
4 95 -47.5 -1 20
=== modulus of negative, fractional and large operands
--- script
$a = -7; $b = 3; $c = 7.9; $big = 4294967296 + 5; $half = 2.5;
$r1 = $a % $b; $r2 = $c % $b; $r3 = $big % 7; $r4 = 17 % $half; $r5 = 10 % -3;
print "$r1 $r2 $r3 $r4 $r5\n";
$x = 100; $x %= 7; print "$x\n";
--- stdout
2 1 5 1 10
2
=== copies, constants with text and lengths as leaves
--- script
$s = "3 apples"; $t = "hello";
$x = $s; $y = "7up"; $z = $y + 1; $w = length($t) * 2;
$v = 0; $v += length($t); $v += "2 pears";
print "$x|$y|$z|$w|$v\n";
$u = $s; $u = $u; print "$u\n";
--- stdout
3 apples|7up|8|10|7
3 apples
=== the value of a stepped or assigned statement is the value of a block or a call
--- script
$n = 0; $m = 0; $k = 0;
sub post { $n++ }
sub pre { ++$m }
sub calc { $k = $k * 2 + 1 }
$a = &post; $b = &post; $c = &pre; $d = &calc; $e = &calc;
print "$a $b $c $d $e\n";
@list = (&calc); print "@list\n";
@both = (&post, &pre); print "@both\n";
$r = do { $q = $k * 5 }; print "$r\n";
--- stdout
0 1 1 1 3
7
2 2
35
=== special variables as targets and leaves keep their store-back
--- script
$one = 1; $two = 2;
$, = $two * 1; print "a", "b"; $, = "";
print "\n";
@a = (10, 20, 30);
$[ = $one + 0; print $a[1], "\n";
$[ = $two - $two;
$| = $two - 1; print "$|\n";
$x = $[ + 5; print "$x\n";
$, = ""; $y = $,; $y .= "-"; print "[$y]\n";
--- stdout
a2b
10
1
5
[-]
=== local values are undone on each pass of a loop of planned statements
--- script
$v = 100;
for ($k = 1; $k <= 3; $k++) {
    local($v);
    $v = $k * 10;
    $v += 1;
    print "$v ";
}
print "$v\n";
--- stdout
11 21 31 100
=== division and modulus by zero in a planned statement are fatal with the statement's line
--- script
$zero = 0;
$x = 1;
eval '$x = 5 / $zero;'; print $@;
eval '$x %= $zero;'; print $@;
$y = 3 % $zero;
print "not reached\n";
--- stdout
Illegal division by zero at (eval) line 1.
Illegal modulus zero at (eval) line 1.
--- stderr
Illegal modulus zero at test.vk line 5.
--- status
255
=== == in a numeric condition still warns about text under -w
--- args
-w
--- script
$s = "abc"; $z = 0; $i = 1;
if ($s == $z) { print "equal\n"; }
if ($i + 1 == 2) { print "two\n"; }
--- stdout
equal
two
--- stderr
Possible use of == on string value at test.vk line 2.
=== trees deeper and wider than a plan holds give the same numbers
--- script
$a = 1;
$deep = (((((((((((((((((((((((((((((((((((((((($a + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1) + 1);
$right = $a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - ($a - 5))))))))))))))))))))))))))))))));
$wide = $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a;
print "$deep $right $wide\n";
$t = 0;
for ($j = 0; $j < 3; $j++) { $t += $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a + $a; }
print "$t\n";
--- stdout
41 -4 34
99
=== a loop left by last gives the value before it; a stepped value is the old one
--- script
sub g { while (1) { $m++; last if $m > 0; } }
sub h { $p++ }
sub k { $q = 0; while ($q < 3) { $q++; } }
$m = 7; $p = 3;
$b = &g; $c = &h; $d = &k;
print "$b $c [$d] $m $p $q\n";
--- stdout
1 3 [] 8 4 3
=== guarded last, next and redo jump to the innermost loop; labelled ones to theirs
--- script
$n = 0; $tries = 0;
while ($n < 3) { $n++; $tries++; redo if $tries == 2; print "$n "; }
print "$tries\n";
$t = 0;
OUTER: for ($i = 0; $i < 4; $i++) {
    $j = 0;
    while (1) {
        $j++;
        next OUTER if $j > $i;
        last if $j > 5;
        $t += $j;
    }
    $t += 100;
}
print "$t\n";
foreach $x (1, 2, 3, 4) { next if $x % 2 == 0; last if $x > 2; print "x$x "; }
print "\n";
$c = 0;
{ $c++; last if $c > 0; $c = 50; }
print "$c\n";
--- stdout
1 3 3
10
x1 
1
=== blocks of planned statements under if, elsif and else give their values
--- script
$v = 3;
sub pick { if ($v > 1) { $r = $v * 2; $s = $r + 1; } else { $r = 0; $s = $r - 1; } }
$a = &pick; $v = 0; $b = &pick; @c = &pick;
print "$a $b @c $r $s\n";
$t = 0;
for ($i = 0; $i < 10; $i++) {
    if ($i % 3 == 0) { $t += $i; $t *= 2; } elsif ($i % 3 == 1) { $t -= 1; } else { $t++; }
}
print "$t\n";
--- stdout
7 -1 -1 0 -1
66
=== loops whose bodies are only planned statements and guarded next and last
--- script
sub ring { $k = 0; while (1) { $k++; next if $k % 2; last if $k > 6; $e += $k; } }
$e = 0; $v = &ring; print "$v $k $e\n";
@l = &ring; print "$k $e\n";
$c = 0; $i = 0; while ($i < 5) { $c += $i; } continue { $i++; } print "$c\n";
$j = 0; $w = 0;
while ($j < 3) { $j++; $m = 0; while (1) { $m++; last if $m >= $j; } $w += $m; }
print "$w\n";
$z = 0;
eval '$n = 0; while (1) { $n++; $q = 1 / $z; }'; print $@;
$n = 0; while (1) { $n++; last if $n > 2; } print "$n\n";
--- stdout
1 8 12
8 24
10
6
Illegal division by zero at (eval) line 1.
3
=== planned statements on foreach aliases, $_ and variables made local in the loop
--- script
@a = (1, 2, 3);
foreach $x (@a) { $x = $x * 2; $x += 1; $x++; }
print "@a\n";
for $y (@a) { $t = $y; $s += $t; }
print "$s\n";
$_ = "abc"; $n = length($_) * 2; $_ = 5; $_ += 1; print "$n $_\n";
$i = 0; while ($i < 3) { local($l) = $i; $l = $l * 10; $i++; $g += $i + $l; } print "$g [$l]\n";
--- stdout
4 6 8
18
6 6
36 []
=== a loop's comparison that must warn under -w still warns on later entries of the loop
--- args
-w
--- script
sub f { $s = "abc"; $n = 0; while (1) { $n++; last if $s == 0; } $n; }
$a = &f; $b = &f; $c = &f;
print "$a$b$c\n";
--- stdout
111
--- stderr
Possible use of == on string value at test.vk line 1.
Possible use of == on string value at test.vk line 1.
Possible use of == on string value at test.vk line 1.
=== loops entered hundreds of calls deep grow the loop stack
--- script
sub r { local($d) = @_; $c = 0; while (1) { $c++; if ($d > 0) { &r($d - 1); } last if $c > 0; } $m++; }
&r(300); print "$m\n";
--- stdout
301
=== loops entered once go on as rings once their bodies have run: next, last and their values
--- script
$i = 0; $s = 0; while ($i < 10) { $i++; next if $i % 3 == 0; $s += $i; last if $s > 20; }
print "$i $s\n";
$v = do { $k = 0; while ($k < 100) { $k += 7; last if $k > 30; } }; print "$v $k\n";
$w = do { $k = 0; while ($k < 5) { $k++; } }; print "[$w] $k\n";
$c = 0; $j = 0; while ($j < 6) { $c += $j; } continue { $j += 2; } print "$c $j\n";
$n = 0; OUTER: while ($n < 4) { $n++; next if $n == 2; $t += $n; } print "$n $t\n";
$q = 0; until ($q >= 5) { $q += 2; } print "$q\n";
$i = 0; @r = (); while ($i < 3) { $i++; push(@r, $i) if $i > 1; } print "@r\n";
$x = 5; $i = 0; while ($i < 4) { $i++; local($x) = $i if $i > 2; $y = $x; } print "$x $y\n";
--- stdout
8 27
1 35
[] 5
6 6
4 8
6
2 3
5 4
=== a loop entered once whose comparison must warn under -w hands each pass back to its list
--- args
-w
--- script
$s = "abc"; $n = 0;
while ($n < 3) { $n++; $m = $n * 2; last if $s == 1; }
print "$n $m\n";
$t = "x"; $k = 0;
while ($k < 4) { $k++; $t .= "y" if $k == 2; last if $t == 5; }
print "$k $t\n";
--- stdout
3 6
4 xy
--- stderr
Possible use of == on string value at test.vk line 2.
Possible use of == on string value at test.vk line 5.
Possible use of == on string value at test.vk line 5.
=== constant conditions of guarded commands and loops
--- script
sub f { $n = 0; while ("go") { $n++; last if $n > 2; } }
sub g { $n = 0; until (0) { $n++; last if $n > 1; } }
$a = &f(); $b = &g();
$c = 0; while ($c < 3) { $c++; next if 1; $c = 100; }
$d = 0; while ($d < 3) { $d++; last if 0; }
$e = 0; while ($e < 3) { $e++; while (0) { $e = 100; } }
print "[$a] [$b] $n $c $d $e\n";
--- stdout
[1] [1] 2 3 3 3
=== comparisons at the root of planned conditions, each operator over each kind of operand
--- script
$a = 3; $b = 4;
for ($i = 0; $i < 6; $i++) {
    $s = "";
    $s .= "a" if $i * 2 < $b;
    $s .= "b" if $a > $i + 1;
    $s .= "c" if 6 <= $i * 2;
    $s .= "d" if $i % 2 >= 1;
    $s .= "e" if $i % 3 == 0;
    $s .= "f" if $i - $a != 0;
    $s .= "g" if $i - 2;
    print "$i:$s ";
}
print "\n";
sub t { $x = $_[0]; $y = 7 if $x * 2 > 5; }
sub n { $x = $_[0]; $y = 8 if $x - 3; }
$p = &t(1); $q = &t(3); $r = &n(3); $s = &n(5);
print "[$p] [$q] [$r] [$s]\n";
--- stdout
0:abefg 1:abdfg 2:f 3:cdeg 4:cfg 5:cdfg 
[0] [7] [0] [8]
=== a stepped variable before a condition that is evaluated (== under -w)
--- args
-w
--- script
sub f { $i = 0; while (1) { $i++; last if $i == 3; } }
$v = &f();
$j = 10; while ($j > 0) { $j--; next if $j == 4; last if $j < 2; }
print "[$v] $i $j\n";
--- stdout
[1] 3 1
=== comparisons of a variable with a number as ring tests, each operator, inverted or not
--- script
$i = 0; $s = 0;
until ($i >= 10) { $i++; next if $i <= 2; next unless $i != 5; last if $i > 8; $s += $i; }
print "$i $s\n";
$j = 10; $t = 0;
while ($j > 0) { $j--; next if $j < 3; $t += $j; }
print "$j $t\n";
$x = "abc"; $n = 0;
while ($n < 3) { $n++; last unless $x < 1; }
print "$n\n";
sub v { $m = 0; while ($m < 2) { $m++; } }
sub u { $m = 0; until ($m >= 2) { $m++; } }
$a = &v(); $b = &u();
print "[$a] [$b]\n";
--- stdout
9 28
0 42
3
[] [1]
=== modulus by a constant in planned trees: fractional, negative and large left sides
--- script
@l = (7.9, -7, 17, 4294967301, 2147483647, 0);
for ($i = 0; $i <= $#l; $i++) {
    $x = $l[$i];
    $a = $x % 3; $b = $x % 2.5; $c = ($x + 1) % 1; $d = $x % 2147483647.5;
    print "$a $b $c $d\n";
}
--- stdout
1 1 0 7
2 1 0 2147483640
2 1 0 17
2 1 0 5
1 1 0 0
0 0 0 0
=== modulus by a constant that truncates to zero is fatal in a planned tree
--- script
$x = 10; $i = 0;
while ($i < 3) { $i++; $y = $x % 0.5; }
--- stderr
Illegal modulus zero at test.vk line 2.
--- status
255
=== a modulus by a constant agrees with one by a variable over the 31-bit range
--- script
@d = (1, 2, 3, 7, 10, 1000003, 65536, 2147483647, 1234567891);
$bad = 0; $n = 0;
for ($j = 0; $j <= $#d; $j++) {
    $v = $d[$j];
    $x = 2147483647;
    while ($x > 0) {
        $bad++ if $x % 1 != $x % 1;
        $bad++ if $v == 1 && $x % 1 != $x % $v;
        $bad++ if $v == 3 && $x % 3 != $x % $v;
        $bad++ if $v == 7 && $x % 7 != $x % $v;
        $bad++ if $v == 1000003 && $x % 1000003 != $x % $v;
        $bad++ if $v == 65536 && $x % 65536 != $x % $v;
        $bad++ if $v == 2147483647 && $x % 2147483647 != $x % $v;
        $bad++ if $v == 1234567891 && $x % 1234567891 != $x % $v;
        $n++;
        $x = $x - 9999991;
    }
}
print "$n $bad\n";
--- stdout
1935 0
=== sums and differences with a product or a remainder by a constant, and remainders compared
--- script
@v = (0, 3, 7.5, -4, "12abc", 2147483650);
for ($j = 0; $j <= $#v; $j++) {
    $x = $v[$j]; $y = $j + 1;
    $a = $y + $x * 0.5; $b = $y - $x * 2; $c = 1 + $x * 3; $d = ($y + $y) + $x * 2;
    $e = $y + $x % 7; $f = $y - $x % 7; $g = 10 - $x % 4; $h = ($y * 2) + $x % 3;
    $s = "";
    $s .= "lt" if $x % 5 < 2;
    $s .= "gt" if $x % 5 > 2;
    $s .= "le" if $x % 5 <= 0;
    $s .= "ge" if $x % 5 >= 4;
    $s .= "eq" if $x % 5 == 3;
    $s .= "ne" if $x % 5 != 1;
    print "$a $b $c $d $e $f $g $h $s\n";
}
--- stdout
1 1 1 2 1 1 10 2 ltlene
3.5 -4 10 10 5 -1 7 4 gteqne
6.75 -12 23.5 21 3 3 7 7 ne
2 12 -11 0 7 1 10 10 lt
11 -19 37 34 10 0 10 10 ne
1073741831 -4294967294 6442450951 4294967312 6 6 8 12 gtgene
=== planned nodes over texts, magic variables and remainders beyond 31 bits
--- script
@v = ("3 apples", 5, "x", 4294967301);
for ($j = 0; $j <= $#v; $j++) {
    $x = $v[$j]; $y = $j + 1;
    $a = $x + $y * 2; $b = $y + $x * 2; $c = $y - $x % 4; $d = $x * 3;
    $e = $[ + $x * 2; $f = $x - $[; $g = $x < $y; $h = $y * 2 >= $x;
    $s = $x % 3 == 2 ? "two" : "not";
    print "$a $b $c $d $e $f $g $h $s\n";
}
--- stdout
5 7 -2 9 6 3 0 0 not
9 12 1 15 10 5 0 0 two
6 3 3 0 0 0 1 1 not
4294967309 8589934606 3 12884901903 8589934602 4294967301 0 0 two
=== assignments and updates by the routine of their tree's root, of every class
--- script
$a = 7; $b = 2; $t = "4x";
for ($i = 0; $i < 2; $i++) {
    $x1 = $a + $b; $x2 = $a - 3; $x3 = $a * $b; $x4 = $a / $b; $x5 = $a % 4; $x6 = ($a + 1) % 5;
    $x7 = $a + $b * 2; $x8 = $a - $b % 3; $x9 = $a < $b; $x10 = length($t) + 0;
    $x11 = length $t; $x12 = $t * 2;
    print "$x1 $x2 $x3 $x4 $x5 $x6 $x7 $x8 $x9 $x10 $x11 $x12\n";
    $y1 = 1; $y1 += $a * $b; $y2 = 20; $y2 -= $a + 1; $y3 = 3; $y3 *= $a - 5;
    $y4 = 9; $y4 /= $b + 1; $y5 = 23; $y5 %= $a + 1; $y6 = 1; $y6 += 2; $y6 -= $b;
    $y7 = 5; $y7 *= $b; $v1 += $a * 2; $v2 = "abc"; $v2 = $a + 1; $v3 = "1z"; $v3 -= $b * $b;
    print "$y1 $y2 $y3 $y4 $y5 $y6 $y7 $v1 $v2 $v3\n";
}
--- stdout
9 4 14 3.5 3 3 11 5 0 2 2 8
15 12 6 3 7 1 10 14 8 -3
9 4 14 3.5 3 3 11 5 0 2 2 8
15 12 6 3 7 1 10 28 8 -3
=== an update dividing by a tree of value zero is fatal
--- script
$b = 2; $z = 1; $i = 0;
while ($i < 3) { $i++; $z /= $b - $b; }
--- stderr
Illegal division by zero at test.vk line 2.
--- status
255
=== a step and a comparison of the stepped variable after it, in rings and nested loops
--- script
$i = 0; $n = 0;
while (1) { $i++; last if $i >= 4; $n++; }
print "$i $n\n";
$j = 10; $m = 0;
while ($m < 100) { $j--; last unless $j > 6; $m++; }
print "$j $m\n";
$k = 0; $s = 0;
while ($k < 8) { ++$k; next if $k <= 2; $s += $k; }
print "$k $s\n";
$t = 0; $e = 0; while ($e < 5) { $t += $e; $e++; } print "$e $t\n";
$d = 3; until ($d <= 0) { $d--; } print "$d\n";
$q = 0; while ($q != 5) { $q++; } print "$q\n";
$r = 0.5; while ($r < 3) { $r++; } print "$r\n";
$p = 0; $o = 0; while ($p < 3) { $p++; $o++; } print "$p $o\n";
$w = "5"; while ($w < 8) { $w++; } print "$w\n";
$n = 2; while (1) { $n--; last if $n <= -2.5; } $m = 0; while (1) { $m--; last unless $m >= -3; }
$l = 0; while (1) { ++$l; last if $l > 2.5; } $h = 9; while ($h >= 7) { --$h; } print "$n $m $l $h\n";
$c = 0; $| = 0; while ($c < 5) { $c++; $|++; last if $| >= 1; } print "$c $|\n";
sub g { $z = 0; while (1) { $z++; last unless $z < 3; } }
sub h { $z = 0; while (1) { $z++; last if $z > 2; } }
$v = &g(); $u = &h();
print "[$v] [$u] $z\n";
$i = 0; $sum = 0;
while ($i < 10) {
    $i++;
    next if $i % 5 == 0;
    $k = 0;
    while (1) { $k++; last if $k > 2; }
    $sum += $k + $i % 3;
}
print "$sum\n";
--- stdout
4 3
6 3
8 33
5 10
0
5
3.5
3 3
8
-3 -4 3 6
1 1
[] [1] 3
31
=== compiled conditions in rings give their values to the loop's last
--- script
sub r { $i = 0; while (1) { $i++; last if $i % 4 == 3; } }
sub q { $i = 0; while (1) { $i++; last if $i * 2 - 1; } }
$a = &r(); $b = &q();
print "[$a] [$b] $i\n";
$i = 0; $n = 0; while ($i < 10) { $i++; next unless $i % 3; $n += $i; } print "$n\n";
$i = 0; $n = 0; while ($i % 7 != 6) { $n += 2; $i++; } print "$i $n\n";
--- stdout
[1] [1] 1
37
6 12
