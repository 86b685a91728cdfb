# List assignment and the list operators: slices, splice, grep, reverse, ranges, repetition,
# keys/values/each, join, push/unshift, chop of lists, defined and undef of arrays and hashes,
# the broken-down time lists and syscall.

=== list assignment in both contexts
--- script
($a, $b) = (1); print defined($b) ? "defined" : "undefined", "\n";
@r = (($x, $y) = (1)); print scalar(@r), " $r[0] ", defined($r[1]) ? "defined" : "undefined", "\n";
$c = (($x, $y) = (1)); print "$c\n";
@r = (($x) = (1, 2, 3)); print scalar(@r), " @r\n";
$c = (($x) = (1, 2, 3)); print "$c $x\n";
($p, @q, $z) = (1, 2, 3); print "$p|@q|", defined($z) ? "defined" : "undefined", "\n";
%h = (1, 2, 3); @k = keys %h; print scalar(@k), " $h{1}\n";
$s = 1; $t = 2; ($s, $t) = ($t, $s); print "$s $t\n";
@a = (1, 2, 3); ($first, @a) = @a; print "$first|@a\n";
@a = (1, 2, 3); (@a, $none) = (@a, 4); print "@a|", defined($none) ? "defined" : "undefined", "\n";
($u, $v, $w) = ("x", "y"); $n = (($u, $v) = ()); print "$n ", defined($u) ? "d" : "u", "\n";
--- stdout
undefined
2 1 undefined
1
3 1 2 3
3 1
1|2 3|undefined
1 2
2 1
1|2 3
1 2 3 4|undefined
0 u
=== every slice form
--- script
@a = (1, 2, 3); @b = @a[2, 0]; print "@b\n";
@a[0, 1] = ("x", "y"); print "@a\n";
@a[5, 6] = (6, 7); print scalar(@a), "\n";
$last = @a[0, 2]; print "$last\n";
%h = ("a", 1, "b", 2);
@v = @h{"b", "a", "c"}; print scalar(@v), " $v[0]$v[1] ", defined($v[2]) ? "d" : "u", "\n";
@h{"c", "d"} = (3, 4); print "$h{'c'}$h{'d'}\n";
print((1, 2, 3)[1], "\n");
@x = (1, 2, 3)[5]; print defined($x[0]) ? "d" : "u", "\n";
@x = (1, 2, 3)[-1]; print defined($x[0]) ? "d" : "u", "\n";
@x = (1, 2, 3)[2, 0, 2]; print "@x\n";
$x = (4, 5, 6)[1]; print "$x\n";
@x = ()[0, 1]; print scalar(@x), "\n";
$[ = 1; @x = (7, 8, 9)[1, 3]; @y = @a[1]; print "@x @y\n";
--- stdout
3 1
x y 3
7
3
3 21 u
34
2
u
u
3 1 3
5
2
7 9 x
=== splice in every form
--- script
@a = (1 .. 3); @r = splice(@a, -1); print "@r|@a\n";
@a = (1 .. 3); @r = splice(@a, 1, -2); print scalar(@r), "|@a\n";
@a = (1 .. 3); @r = splice(@a, 10, 1); print scalar(@r), "|@a\n";
@a = (1 .. 5); $r = splice(@a, 0, 2); print "$r|@a\n";
@a = (1 .. 5); $r = splice(@a, 1, 0); print defined($r) ? "d" : "u", "|@a\n";
@a = (1 .. 5); @r = splice(@a, 1, 2, "x"); print "@r|@a\n";
@a = (1 .. 5); @r = splice(@a, 1, 0, "x", "y"); print scalar(@r), "|@a\n";
@a = (1 .. 5); @r = splice(@a, 2); print "@r|@a\n";
@a = (1 .. 5); @r = splice(@a, -2, 1, "z"); print "@r|@a\n";
@a = (1 .. 5); @r = splice(@a, -9, 2); print scalar(@r), "|@a\n";
@a = (1 .. 5); @r = splice(@a, 3, 9, "a", "b", "c"); print "@r|@a\n";
@a = (1 .. 6); splice(@a, 4, 1, "p", "q", "r"); splice(@a, 1, 1, "s", "t"); print "@a\n";
@a = (); @r = splice(@a, 0, 0, 1, 2); print scalar(@r), "|@a\n";
--- stdout
3|1 2
0|1 2 3
0|1 2 3
2|3 4 5
u|1 2 3 4 5
2 3|1 x 4 5
0|1 x y 2 3 4 5
3 4 5|1 2
4|1 2 3 z 5
0|1 2 3 4 5
4 5|1 2 3 a b c
1 s t 3 4 p q r 6
0|1 2
=== grep aliases $_ to each element
--- script
@a = (1, 2, 3); grep($_ *= 2, @a); print "@a\n";
@a = (1 .. 6); @e = grep($_ % 2 == 0, @a); $n = grep($_ > 2, @a); print "@e $n\n";
$_ = "kept"; @w = grep(length($_) > 2, "ab", "abc", "abcd"); print "@w $_\n";
for $i (1, 2) { @c = grep($_ .= "!", "x", "y"); print "@c\n"; }
@none = grep(0, 1, 2); print scalar(@none), "\n";
--- stdout
2 4 6
2 4 6 4
abc abcd kept
x! y!
x! y!
0
=== reverse in both contexts
--- script
@r = reverse(1, 2, 3); print "@r\n";
print scalar(reverse("ab", "cd")), "\n";
$s = reverse("hello"); print "$s\n";
@a = ("x"); @r = reverse(@a); print "@r\n";
--- stdout
3 2 1
dc
olleh
x
=== list ranges of numbers and strings
--- script
@r = (1 .. 5); print "@r\n";
@r = (3 .. 1); print scalar(@r), "\n";
@r = (-2 .. 2); print "@r\n";
@r = ("a" .. "e"); print "@r\n";
@r = ("x" .. "ab"); print "@r\n";
@r = ("b" .. "a"); print scalar(@r), " $r[0] $r[24]\n";
@r = ("09" .. "12"); print "@r\n";
@r = ("2" .. "10"); print scalar(@r), "\n";
@r = ("aa" .. "ad"); print "@r\n";
$lo = 2; $hi = 4; @r = ($lo .. $hi); print "@r\n";
for $i (1, 2) { @r = ($lo .. $hi + $i); print "@r\n"; }
for $i ("a" .. "c") { print $i; } print "\n";
--- stdout
1 2 3 4 5
0
-2 -1 0 1 2
a b c d e
x y z aa ab
25 b z
09 10 11 12
9
aa ab ac ad
2 3 4
2 3 4 5
2 3 4 5 6
abc
=== repetition of a list
--- script
@l = (1, 2) x 0; print scalar(@l), "\n";
@l = (1, 2) x -1; print scalar(@l), "\n";
@l = (1, 2) x 2; print "@l\n";
@l = ("a") x 3; print "@l\n";
$n = 2; @l = (0, "x") x $n; print "@l\n";
@a = (1) x 3; $a[0] = 9; print "@a\n";
--- stdout
0
0
1 2 1 2
a a a
0 x 0 x
9 1 1
=== keys, values and each, also while the hash is read
--- script
%h = ("a", 1, "b", 2, "c", 3);
@k = sort keys %h; @v = sort values %h; print "@k @v\n";
while (($k, $v) = each %h) { push(@seen, "$k=$v"); $h{$k} = $v * 10; }
print join(" ", sort @seen), "\n";
print join(" ", sort values %h), "\n";
@pair = (each %h, each %h); print scalar(@pair), " ", $pair[0] ne $pair[2] ? "two keys" : "one key", "\n";
while (($k) = each %h) { }
$n = 0; while (($k, $v) = each %h) { $n++; } print "$n\n";
@all = %h; print scalar(@all), "\n";
%copy = %h; print join(",", sort keys %copy), " $copy{'b'}\n";
$k = keys %h; print defined($k) ? "defined" : "undefined", "\n";
%e = (); @k = keys %e; @l = each %e; print scalar(@k), scalar(@l), "\n";
@v = values %h; $v[0] = "changed"; print join(" ", sort values %h), "\n";
--- stdout
a b c 1 2 3
a=1 b=2 c=3
10 20 30
4 two keys
3
6
a,b,c 20
undefined
00
10 20 30
=== join, push, unshift and chop of lists
--- script
print join("-", 1, 2, 3), join("-", "a"), "\n";
@a = (1); push(@a, 2, 3); push(@a, @a); print "@a\n";
unshift(@a, "x", "y"); print "@a\n";
$r = push(@b, "p"); print "@b\n";
@a = ("ab", "cd"); $r = chop(@a); print "@a $r\n";
%h = ("k", "xy"); chop(%h); print $h{"k"}, "\n";
$s = "line\n"; chop($s); print "[$s]\n";
--- stdout
1-2-3a
1 2 3 1 2 3
x y 1 2 3 1 2 3
p
a c d
x
[line]
=== defined and undef of arrays and hashes
--- script
@a = (1); print defined(@a) ? 1 : 0;
undef @a; print defined(@a) ? 1 : 0, scalar(@a), "\n";
@a = (4, 5); print "@a\n";
print defined(@never) ? 1 : 0, defined(%never) ? 1 : 0, "\n";
%h = ("a", 1); print defined(%h) ? 1 : 0; undef %h; print defined(%h) ? 1 : 0, "\n";
$h{"b"} = 2; print join(",", keys %h), "\n";
sub clear { undef @_; print scalar(@_), "\n"; }
@z = (1, 2); &clear(@z); print "@z\n";
--- stdout
100
4 5
00
10
b
0
1 2
=== an element assigned while the same statement empties its array or hash is dropped
--- script
@a = (1, 2, 3); $a[2] = undef @a; print scalar(@a), "|@a|\n";
@b = (1, 2, 3); $b[0] = @b = (); print scalar(@b), "|@b|\n";
%h = (1, 2, 3, 4); $h{3} = undef %h; @k = keys %h; print scalar(@k), "\n";
%g = (1, 2); $g{1} .= (%g = ()); @k = keys %g; print scalar(@k), "\n";
$after = "still"; print "$after here\n";
--- stdout
0||
0||
0
0
still here
=== the broken-down time lists
--- script
@t = gmtime(86400 * 365 + 3661); print "@t\n";
@t = gmtime(0); print scalar(@t), " $t[5]\n";
$t = localtime; print defined($t) ? "defined" : "undefined", "\n";
$t = gmtime(0); print defined($t) ? "defined" : "undefined", "\n";
@t = localtime(3600); print "@t[0 .. 5]\n";
--- env
TZ=UTC
--- stdout
1 1 1 1 0 71 5 0 0
9 70
undefined
undefined
0 0 1 1 0 70
=== a moment given to gmtime is a 32-bit integer, so huge and infinite numbers wrap
--- script
@t = gmtime(4294967296 + 60); print "@t\n";
@t = gmtime(2147483648); print "@t\n";
@t = gmtime(-1e300); print "@t\n";
@t = localtime(9**9**9); print "@t\n";
--- env
TZ=UTC
--- stdout
0 1 0 1 0 70 4 0 0
52 45 20 13 11 1 5 346 0
0 0 0 1 0 70 4 0 0
0 0 0 1 0 70 4 0 0
=== syscall is not available
--- script
syscall(1, 2);
--- stderr
syscall() unimplemented at test.vk line 1.
--- status
255
=== grep with a pattern
--- script
@w = grep(/^a/, "apple", "pear", "avocado"); print "@w\n";
@a = ("x1", "y2", "x3"); grep(s/x/z/, @a); print "@a\n";
$n = grep(/\d/, "a", "b1", "c2"); print "$n\n";
--- stdout
apple avocado
z1 y2 z3
2
