# Arithmetic at run time: numbers print with "%.20g", the 32-bit integer rules of %, the
# shifts and the bit operators, comparisons, increments, the assignment forms, and the fatal
# errors of division and modulus by zero. Operands are variables so that nothing is folded.

=== the four operations and powers
--- script
$a = 7; $b = 2; $c = -3;
print $a + $b, " ", $a - $b, " ", $a * $b, " ", $a / $b, " ", $a ** $b, " ", $b ** -1, "\n";
print -$a, " ", $c * $c, " ", $a - 10, " ", $c / 2, "\n";
--- stdout
9 5 14 3.5 49 0.5
-7 9 -3 -1.5
=== numbers print with %.20g
--- script
$t = 10; $one = 1; $big = 1e100; $tiny = 1e-5; $q = 0.1;
print $one / $t, "\n", $one / 3, "\n", $big, "\n", $tiny, "\n", $q + 0.2, "\n";
print $big * 1e-79, " ", 2 ** 0.5 * $one, " ", 123456789012345678 * $one, " ", 1e15 * $one, "\n";
--- stdout
0.10000000000000000555
0.33333333333333331483
1.0000000000000000159e+100
1.0000000000000000818e-05
0.30000000000000004441
1e+21 1.4142135623730951455 123456789012345680 1000000000000000
=== text read as a number takes its leading decimal part
--- script
$a = "12abc"; $b = " 3"; $c = "abc"; $d = "1.5e2x"; $e = "-.5"; $f = "";
print $a + 0, " ", $b + 1, " ", $c * 2, " ", $d + 0, " ", $e * 2, " ", $f + 1, "\n";
--- stdout
12 4 0 150 -1 1
=== modulus by the 32-bit rules
--- script
$l = -7; $r = 3; print $l % $r, "\n";
$l = 7; $r = -3; print $l % $r, "\n";
$l = 9.9; $r = 4.2; print $l % $r, "\n";
$l = -1; $r = 4; print $l % $r, "\n";
$l = 4294967295; $r = 10; print $l % $r, "\n";
$l = 7; $r = 3; $l %= $r; print $l, "\n";
--- stdout
2
7
1
3
9
1
=== shifts are unsigned 32-bit and stop at 32
--- script
$one = 1; $m = -1; $n32 = 32; $n28 = 28; $n31 = 31; $n256 = 256; $n257 = 257;
print $one << $n32, " ", $m >> $n28, " ", $one << $n31, " ", $m >> 0, "\n";
print 3 << $n256, " ", 3 << $n257, " ", $one << -1, "\n";
$x = 5; $x <<= 2; print $x, " "; $x >>= 1; print $x, "\n";
--- stdout
0 15 2147483648 4294967295
3 6 0
20 10
=== bit operators on unsigned 32-bit values
--- script
$a = 5; $b = 3; $m = -1; $z = 0;
print $a & $b, " ", $a | $b, " ", $a ^ $b, " ", ~$z, " ", ~$m, " ", $m & 255, "\n";
$h = 2147483648; print $h | $a, " ", ~$a, "\n";
$a &= 4; print $a, " "; $a |= 3; print $a, " "; $a ^= 1; print $a, "\n";
--- stdout
1 7 6 4294967295 0 255
2147483653 4294967290
4 7 6
=== numeric comparisons give the numbers 1 and 0
--- script
$a = 1; $b = 2; $c = 1.0;
print "[", $a < $b, "][", $a > $b, "][", $a <= $c, "][", $a >= $b, "][", $a == $c, "][", $a != $b, "]\n";
print $a <=> $b, " ", $b <=> $a, " ", $a <=> $c, "\n";
--- stdout
[1][0][1][0][1][1]
-1 1 0
=== == on a text that is not a number warns under -w, != does not
--- args
-w
--- script
$s = "abc"; $z = 0; $n = "12";
print $s == $z, "\n";
print $s != $z, "\n";
print $n == 12, "\n";
--- stdout
1
0
1
--- stderr
Possible use of == on string value at test.vk line 2.
=== increments and decrements
--- script
$i = 5; $j = $i++; print "$i $j\n";
$j = ++$i; print "$i $j\n";
$j = $i--; print "$i $j\n";
$j = --$i; print "$i $j\n";
$u++; $v--; print "$u $v\n";
$f = 1.5; $f++; print "$f\n";
--- stdout
6 5
7 7
6 7
5 5
1 -1
2.5
=== assignment operators store into the variable
--- script
$x = 10; $x += 5; print "$x ";
$x -= 3; print "$x ";
$x *= 2; print "$x ";
$x /= 8; print "$x ";
$x **= 2; print "$x ";
$x .= "!"; print "$x\n";
--- stdout
15 12 24 3 9 9!
=== not and negation
--- script
$t = 1; $f = 0; $e = ""; $z = "0.0";
print "[", !$t, "][", !$f, "][", !$e, "][", !$z, "][", -$z, "]\n";
--- stdout
[0][1][1][0][-0]
=== division by zero is fatal at run time
--- script
$z = 0;
print 1 / $z;
print "not reached\n";
--- stderr
Illegal division by zero at test.vk line 2.
--- status
255
=== modulus zero is fatal, also for a right side that truncates to 0
--- script
$h = 0.5;
$x = 7 % $h;
--- stderr
Illegal modulus zero at test.vk line 2.
--- status
255
=== stepped variables, chained assignments and operands that are themselves results
--- script
$i = 5;
$a = $i++ + $i++;
$b = ++$i * 2;
$c = $d = $i - 1;
$e = $e + 1;
$f = ($i % 3) < ($i % 4);
$g = $i; $g = $g;
$neg = -0.0 * 1;
$w = 4294967296 * 1; $h = $w / 2;
print "$a $b $c $d $e $f $g $i $neg $h\n";
$n = "3abc"; $m = $n * 2; $n++;
print "$m $n\n";
--- stdout
11 16 7 7 1 0 8 8 -0 2147483648
6 4
=== division and modulus by a variable that is zero
--- script
$z = 0; $one = 1;
$x = $one % $z;
--- stderr
Illegal modulus zero at test.vk line 2.
--- status
255
=== division by a computed zero
--- script
$z = 2;
$x = 1 / ($z - 2);
--- stderr
Illegal division by zero at test.vk line 2.
--- status
255
=== a special variable assigned through the quick path keeps its setter
--- script
$x = 3;
$, = $x - 1;
print "a", "b";
print "\n";
--- stdout
a2b
=== nested arithmetic over variables and constants
--- script
$a = 7; $b = -3; $z = 0;
$r = (($a * 2 - $b) % 5) + ($a / 2) * ($b < 0) - ($a >= 7) + ($a != $b);
print $r, " ", ($a + $b) * ($a - $b) % 7, " ", -$a % 3 + 0, " ", ($a + 0.5) * 2, "\n";
$w = $a * 1e300 * 1e300;
print $w, " ", -$w, "\n";
$! = 0;
$q = 1 + ($a % ($z * 2));
--- stdout
5.5 5 2 15
inf -inf
--- stderr
Illegal modulus zero at test.vk line 7.
--- status
255
=== arithmetic assignments read the variable after their right side
--- script
$u = 5; $u += 3; $u -= 1; $u *= 2; $u /= 4;
print $u, " ";
$u %= 3;
$t = 2; $t += $t++;
$s = "4x"; $s *= $s;
print $u, " ", $t, " ", $s, "\n";
$, = 1; $, += 1;
print "x", "y";
$, = "";
print "\n";
--- stdout
3.5 0 5 16
x2y
=== lengths taken inside arithmetic
--- script
$s = "hello"; $n = 12345; $z = 3.25; $e = "";
$t = 0; $t += length($s); $t += length($n);
$x = length($s) * 2 + length($n) - length($z);
print $t, " ", $x, " ", length($e) + 0, " ", 1 + length($nothing), "\n";
$_ = "abc\n"; $c = 0; $c += length($_); $c += length($/);
print $c, " ", length($z) < length($s), "\n";
--- stdout
10 11 0 1
5 1
