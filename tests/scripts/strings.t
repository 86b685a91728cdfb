# The string operators at run time: concatenation, repetition, comparisons, the magic
# increment, length, substr (also assigned to), index and rindex, ord, hex, oct, join, chop.

=== concatenation, also of a variable with itself
--- script
$a = "ab"; $n = 12;
$b = $a . $n . "c"; print "$b\n";
$a .= $a; print "$a\n";
$a .= $n; print "$a\n";
$u = $undefined . "x"; print "$u\n";
--- stdout
ab12c
abab
abab12
x
=== repetition
--- script
$s = "ab"; $three = 3; $zero = 0; $minus = -2; $n = 12;
print $s x $three, "|", $s x $zero, "|", $s x $minus, "|", $n x 2, "\n";
$s x= 2; print "$s\n";
$t = "-" x 70000; print length($t), "\n";
--- stdout
ababab|||1212
abab
4464
=== a repetition beyond the size of a value ends the process
--- script
$s = "a" x 1000;
$t = $s x 70;
print "not reached\n";
--- stderr
Allocation too large: 11171
--- status
1
=== appending beyond the size of a value ends the process (the size is counted in 32 bits)
--- script
$a = "x" x 30000;
$a .= $a;
print length($a), "\n";
$a .= $a;
print "not reached\n";
--- stdout
60000
--- stderr
Allocation too large: 1d4c1
--- status
1
=== string comparisons
--- script
$a = "10"; $b = "9"; $c = "abc"; $d = "abd"; $e = "ab";
print "[", $a lt $b, "][", $a gt $b, "][", $c le $c, "][", $c ge $d, "][", $c eq "abc", "][", $c ne $c, "]\n";
print $c cmp $d, " ", $d cmp $c, " ", $c cmp $c, " ", $e cmp $c, " ", $undef cmp "", "\n";
--- stdout
[1][0][1][0][1][0]
-1 1 0 -1 0
=== the magic increment of letters-then-digits texts
--- script
push(@w, "az", "zz", "Zz", "a9", "99", "Az", "zZ9", "a", "9z", "", "a-b", "0");
foreach $w (@w) {
    $v = $w; $v++; print "$w:$v ";
}
print "\n";
$u++; print "$u\n";
--- stdout
az:ba zz:aaa Zz:AAa a9:b0 99:100 Az:Ba zZ9:aaA0 a:b 9z:10 :1 a-b:1 0:1 
1
=== a text once read as a number increments as a number
--- script
$v = "az"; $n = $v + 0; $v++; print "$v\n";
$w = "9"; $n = $w * 1; $w++; print "$w\n";
$d = "aa"; $d--; print "$d\n";
--- stdout
1
10
-1
=== length, ord, hex and oct
--- script
$s = "hello"; $n = 3.25; $e = "";
print length($s), " ", length($n), " ", length($e), " ", length($nothing), "\n";
$A = "A"; $hi = "\377x";
print ord($A), " ", ord($e), " ", ord($hi), "\n";
push(@h, "1F", "0x1F", "ffffffff", "zz", "10");
foreach $h (@h) { print hex($h), " "; }
print "\n";
push(@o, "755", "0x1f", " 017", "789", "0");
foreach $o (@o) { print oct($o), " "; }
print "\n";
$_ = "41"; $h = hex; $o = oct; $l = length; $r = ord; print "$h $o $l $r\n";
--- stdout
5 4 0 0
65 0 255
31 31 4294967295 0 16 
493 31 15 7 0 
65 33 2 52
=== substr with negative and out-of-range starts and lengths
--- script
$s = "abcdef";
print substr($s, -2), "|", substr("abc", 5), "|", substr($s, 1, 3), "|", substr($s, 2, -1), "|";
print substr($s, 4, 10), "|", substr($s, -10, 2), "|", substr($s, 6), "|\n";
--- stdout
ef||bcd||ef|||
=== assigning to substr replaces that part of the variable
--- script
$s = "abcdef"; substr($s, 1, 2) = "XYZ"; print "$s\n";
substr($s, 0, 1) = ""; print "$s\n";
substr($s, -1) = "!!"; print "$s\n";
$t = "abc"; substr($t, 3, 0) = "d"; print "$t\n";
--- stdout
aXYZdef
XYZdef
XYZde!!
abcd
=== two substr or vec places of one string assigned in one chain both take the value
--- script
$x = "hello"; substr($x, 0, 1) = substr($x, 2, 1) = "Z"; print "$x\n";
$n = 5; $n .= "abc"; substr($n, 0, 1) = substr($n, 1, 1) = "Q"; print "$n\n";
$v = "hello"; substr($v, 0, 1) = vec($v, 1, 8) = 65; print "$v\n";
$w = "hello"; vec($w, 0, 8) = vec($w, 1, 8) = 66; print "$w\n";
$u = "hello"; vec($u, 4, 8) = substr($u, 0, 1) = "3"; print unpack("H*", $u), "\n";
--- stdout
ZeZlo
QQbc
65Allo
BBllo
33656c6c03
=== index and rindex, with a start and with $[
--- script
$s = "abcabc";
print index($s, "b"), " ", index($s, "b", 2), " ", index($s, "z"), " ", index($s, ""), " ", index($s, "c", 99), "\n";
print rindex($s, "b"), " ", rindex($s, "b", 3), " ", rindex($s, "z"), " ", rindex($s, "abc", 0), "\n";
$[ = 1;
print index("abc", "z"), " ", index("abc", "a"), " ", rindex("abc", "c"), "\n";
--- stdout
1 4 -1 0 -1
4 1 -1 0
0 1 3
=== join of numbers and texts
--- script
$a[0] = 1; $a[1] = "two"; $a[2] = 3.5;
print join(", ", @a), "|", join("", @a), "|", join("-", "x"), "|\n";
$s = join(":", $a[0], $a[2]); print "$s\n";
--- stdout
1, two, 3.5|1two3.5|x|
1:3.5
=== chop removes and yields the last character
--- script
$s = "line\n"; $c = chop($s); print "[$s][$c]\n";
$n = 123; chop($n); print "$n\n";
$e = ""; $c = chop($e); print "[$e][$c]\n";
$_ = "xyz"; chop; print "$_\n";
--- stdout
[line][
]
12
[][]
xy
