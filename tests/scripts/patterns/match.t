# Pattern matching: answers in scalar and list context, /g walks with empty matches, the
# match variables after a success and after a failure, ?...? and reset, the empty pattern,
# run-time patterns and their cache, /i, $*, and study.

=== answers in scalar and list context
--- script
$_ = "The quick brown fox";
print "s1:", (/quick/ ? "y" : "n"), "\n";
print "s2:", (/slow/ ? "y" : "n"), "\n";
print "l1:", join(",", /(\w+) (\w+)/), "\n";
print "l2:", join(",", ("ab" =~ /(x)?(b)/)), "|\n";
print "l3:", join(",", ("abc" =~ /b/)), "\n";
print "l4:", join(",", ("abc" =~ /z/)), "|\n";
print "l5:", join(",", ("abc" =~ /(z)/)), "|\n";
$r = ("abc" =~ /b/); print "r1:[$r]\n";
$r = ("abc" =~ /z/); print "r2:[$r]\n";
$r = ("abc" !~ /z/); print "r3:[$r]\n";
$r = ("abc" !~ /b/); print "r4:[$r]\n";
print "n:", (5 =~ /5/ ? "y" : "n"), (12.5 =~ /\./ ? "y" : "n"), (7 =~ /8/ ? "y" : "n"), "\n";
--- stdout
s1:y
s2:n
l1:The,quick
l2:,b|
l3:1
l4:|
l5:|
r1:[1]
r2:[]
r3:[1]
r4:[]
n:yyn
=== /g in list context, with groups and with empty matches
--- script
print join("|", "aaa" =~ /a/g), "\n";
print join("|", "a1b2c3" =~ /(\w)(\d)/g), "\n";
print join("|", "ab" =~ /x*/g), "#\n";
print join("|", "aXbXc" =~ /x/gi), "\n";
print join("|", "abc" =~ /z/g), "#\n";
print join("|", "banana" =~ /ana/g), "\n";
--- stdout
a|a|a
a|1|b|2|c|3
||#
X|X
#
ana
=== scalar /g walks on from the previous match and starts again after a failure
--- script
$s = "one two three";
while ($s =~ /(\w+)/g) { print "<$1>"; } print "\n";
$_ = "ab"; for ($i = 0; $i < 5; $i++) { print((/(\w)/g) ? $1 : "-"); } print "\n";
$_ = "xyz"; $c = 0; while (/y*/g) { $c++; print "[$&]"; } print " $c\n";
$_ = "a b c"; $c = 0; while (/\b/g) { $c++; } print "$c\n";
$_ = "aXa"; $c = 0; while (/x/gi) { $c++; print "[$`|$&|$']"; } print " $c\n";
--- stdout
<one><two><three>
ab-ab
[][y][][] 4
6
[a|X|a] 1
=== ^ and \b judge every /g pass against the whole subject
--- script
$_ = "aaa"; $c = 0; while (/^a/g) { $c++; } print "$c\n";
print join("|", "aaa" =~ /^a/g), "\n";
$_ = "abc abc"; $c = 0; while (/\babc/g) { $c++; } print "$c\n";
$_ = "xabc"; $c = 0; while (/\Babc/g) { $c++; } print "$c\n";
--- stdout
1
a
2
1
=== a /g walk starts again when its subject changed
--- script
for ($i = 0; $i < 3; $i++) {
    $s = $i == 1 ? "yay" : "xax";
    print(($s =~ /(a)/g) ? $` : "-");
}
print "\n";
$t = "aa"; $u = "aa";
for ($i = 0; $i < 4; $i++) {
    if ($i & 1) { print(($u =~ /a/g) ? "u" : "-"); } else { print(($t =~ /a/g) ? "t" : "-"); }
}
print "\n";
for ($i = 0; $i < 2; $i++) {
    if ($i) { $w = "b"; } else { $w = "abab"; }
    print(($w =~ /b/g) ? "[$`]" : "none");
}
print "\n";
--- stdout
xyx
tutu
[a][]
=== the match variables after a success and after a failure
--- script
"hello world" =~ /l(l)(o)/;
print "1:[$`][$&][$'][$1][$2][$+]\n";
"hello" =~ /(z)/;
print "2:[$&][$1]\n";
"b" =~ /(a)|(b)/;
print "3:[$1][$2][$+]\n";
$v[0] = "xay"; $v[1] = "zzz";
for ($i = 0; $i < 2; $i++) { $v[$i] =~ /(a)/; print "4:[$1]"; }
print "\n";
print "5:", defined($3) ? "def" : "undef", "\n";
$_ = "key=value";
if (/(\w+)=(\w+)/) { $k = $1; $x = $2; }
print "6:$k $x\n";
--- stdout
1:[he][llo][ world][l][o][o]
2:[llo][l]
3:[][b][b]
4:[a]4:[]
5:undef
6:key value
=== ?...? matches once until reset, also with a run-time pattern
--- script
$_ = "a";
for ($i = 0; $i < 5; $i++) { reset if $i == 3; print((?a?) ? "y" : "n"); }
print "\n";
$p = "a";
for ($i = 0; $i < 3; $i++) { print((?$p?) ? "y" : "n"); }
print "\n";
for ($i = 0; $i < 3; $i++) { print(join(",", "ab" =~ ?(b)?), "."); }
print "\n";
--- stdout
ynnyn
ynn
b...
=== an empty pattern with no success before it matches the empty string
--- script
$_ = "q"; print((//) ? "y\n" : "n\n");
--- stdout
y
=== an empty pattern re-uses the last successful pattern
--- script
"abc" =~ /b/;
$_ = "xbx"; print((//) ? "y" : "n");
$_ = "xyz"; print((//) ? "y" : "n");
"zz" =~ /q/;
$_ = "xbx"; print((//) ? "y" : "n");
print "\n";
"k9" =~ /(\d)/;
$_ = "a5"; if (//) { print "[$1]\n"; }
--- stdout
yny
[5]
=== run-time patterns: interpolation, $| and $) left literal, the cache and /o
--- script
$p = "b+";
print(("abbc" =~ /a$p/) ? "y" : "n");
print(("y" =~ /x$|y/) ? "y" : "n");
print(("ax" =~ /x$|y/) ? "y" : "n");
print(("x0y" =~ /^x$|y$/) ? "y" : "n");
print "\n";
$s = "a1b2c3"; $pat = "\\d";
$c = 0; while ($s =~ /$pat/g) { $c++; } print "$c\n";
$c = 0; while ($s =~ /(\w)$pat/g) { $c++; print $1; } print " $c\n";
@p = split(/,/, "x,y,z");
for ($i = 0; $i < 3; $i++) { $q = $p[$i]; print(("y" =~ /$q/) ? "+" : "-"); } print "\n";
for ($i = 0; $i < 3; $i++) { $q = $p[$i]; print(("y" =~ /$q/o) ? "+" : "-"); } print "\n";
$q = ""; "k" =~ /k/; print(("k" =~ /$q/) ? "last" : "own"); print "\n";
--- stdout
yyyy
3
abc 3
-+-
---
last
=== a bad run-time pattern is a fatal error
--- script
$p = "a(";
print(("a" =~ /$p/) ? "y" : "n");
print "never\n";
--- status
255
--- stderr
/a(/: unmatched () in regexp at test.vk line 2.
=== /i, $* and the constant pre-checks
--- script
print(("ABC" =~ /b/i) ? "y" : "n");
print(("ABC" =~ /^ab/i) ? "y" : "n");
print(("xABCx" =~ /abc/i) ? "[$&]" : "n");
print "\n";
$s = "a\nb";
print(($s =~ /^b/) ? "y" : "n");
$* = 1; print(($s =~ /^b/) ? "y" : "n"); $* = 0;
print(($s =~ /^b/) ? "y" : "n");
print "\n";
$v[0] = "xxabbbc"; $v[1] = "xxab"; $v[2] = "abc"; $v[3] = "ac";
for ($i = 0; $i < 4; $i++) { $x = $v[$i]; if ($x =~ /ab+c/) { print "[$&]"; } else { print "-"; } }
print "\n";
for ($i = 0; $i < 4; $i++) { $x = $v[$i]; if ($x =~ /^ab/) { print "y"; } else { print "n"; } }
print "\n";
for ($i = 0; $i < 200; $i++) { $n += ("zzzz" =~ /q+r/) ? 1 : 0; $n += ("qqr" =~ /q+r/) ? 1 : 0; }
print "$n\n";
--- stdout
yy[ABC]
nyn
[abbbc]-[abc]-
nnyn
200
=== study indexes one value; the searches still find every match
--- script
$s = "the cat sat on the mat";
print study($s), "\n";
print(($s =~ /sat/) ? "y" : "n"); print(($s =~ /dog/) ? "y" : "n");
print(($s =~ /m.t/) ? "[$&]" : "n"); print "\n";
$c = 0; while ($s =~ /at/g) { $c++; } print "$c\n";
$c = 0; while ($s =~ /the/g) { $c++; } print "$c\n";
$t = "abab"; study $t; $c = 0; while ($t =~ /ab/g) { $c++; } print "$c\n";
$s =~ s/cat/dog/; print(($s =~ /dog/) ? "y" : "n"); print(($s =~ /cat/) ? "y" : "n"); print "\n";
$e = ""; print study($e), "\n";
$big = "x" x 32700; print study($big), "\n";
$ok = "y" x 32600; print study($ok), (($ok =~ /yyy/) ? "y" : "n"), "\n";
$_ = "studied default"; $r = study; print "$r\n";
--- stdout
1
yn[mat]
3
2
2
yn
0
0
1y
1
=== list assignment of match results
--- script
($a, $b) = ("ab" =~ /(x)?(b)/);
print defined($a) ? "defined" : "undef", " [$a][$b]\n";
@all = ("aaa" =~ /a/g); print scalar(@all), " @all\n";
@e = ("ab" =~ /x*/g); print scalar(@e), "\n";
@g = ("a1b2" =~ /(.)(\d)/g); print scalar(@g), " @g\n";
($k, $v) = ("key=value" =~ /^(\w+)=(\w*)$/); print "$k -> $v\n";
($n) = ("no digits" =~ /(\d+)/); print defined($n) ? "def" : "undef", "\n";
$count = (@x = ("a,b,c" =~ /(\w)/g)); print "$count\n";
--- stdout
defined [][b]
3 a a a
3
4 a 1 b 2
key -> value
undef
3
=== constant scans and anchored prefixes of conditions, with matches and substitutions
--- script
@v = ("xxabbbc", "xxab", "abc", "ac", "zabcabc");
for ($i = 0; $i < 5; $i++) {
    $x = $v[$i];
    if ($x =~ s/ab+c/X/) { print "[$x]"; } else { print "-"; }
    $y = $v[$i];
    if ($y =~ s/ab+c/Y/g) { print "($y)"; } else { print "."; }
    $z = $v[$i];
    print "!" unless $z =~ /abc/;
    print "^" if $z =~ /^ab/;
    print "~" if $z !~ /^xx/;
}
print "\n";
@lines = ("a", "START", "b", "END", "c", "START", "d");
for ($i = 0; $i < 7; $i++) { $_ = $lines[$i]; print "$_ " if /START/ .. /END/; }
print "\n";
for ($i = 0; $i < 7; $i++) { $_ = $lines[$i]; next unless /^[A-Z]/; print "<$_>"; }
print "\n";
--- stdout
[xxX](xxY)!-.![X](Y)^~-.!~[zXabc](zYY)~
START b END START d 
<START><END><START>
=== /o makes a run-time pattern permanent, also as a command's condition
--- script
@v = ("abc", "xbx", "b", "zzz", "ab");
$q = "b";
for ($i = 0; $i < 5; $i++) { $x = $v[$i]; print "+" if $x =~ /$q/o; print "-" unless $x =~ /$q/o; $q = "z"; }
print "\n";
$q = "^a";
for ($i = 0; $i < 5; $i++) { $x = $v[$i]; if ($x =~ /$q/o) { print "[$&]"; } else { print "."; } $q = "z"; }
print "\n";
$q = "b";
for ($i = 0; $i < 5; $i++) { $x = $v[$i]; if ($x =~ s/$q/B/o) { print "$x"; } else { print "."; } $q = "z"; }
print "\n";
--- stdout
+++-+
[a]...[a]
aBcxBxB.aB
=== a studied value under /i
--- script
$s = "Hello World"; study $s;
print(($s =~ /hello/i) ? "y" : "n"); print(($s =~ /WORLD/i) ? "y" : "n"); print(($s =~ /world/) ? "y" : "n");
$c = 0; while ($s =~ /o/g) { $c++; } print " $c";
$c = 0; while ($s =~ /O/gi) { $c++; } print " $c\n";
--- stdout
yyn 2 2
