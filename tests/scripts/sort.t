# sort: the default byte order, comparison blocks and named subroutines reading $a and $b,
# numeric and hash-value orders, ties, and every way out of a comparison.

=== the default order compares unsigned bytes, a prefix first
--- script
@s = sort ("b", "ab", "a", "B", "", "\x80", "\xff", "abc", "Z");
print join(",", @s[0 .. 6]), " ", ord($s[7]), " ", ord($s[8]), "\n";
@n = sort (10, 9, 100, 1, -1);
print "@n\n";
@one = sort ("only"); print "@one\n";
@none = sort (@empty); print scalar(@none), "\n";
$x = sort ("b", "a"); print defined($x) ? "defined" : "undefined", "\n";
--- stdout
,B,Z,a,ab,abc,b 128 255
-1 1 10 100 9
only
0
undefined
=== comparison blocks and subroutines
--- script
@n = (10, 9, 100, 1, 55);
@up = sort { $a <=> $b; } @n; print "@up\n";
@down = sort { $b <=> $a; } @n; print "@down\n";
@text = sort { $b cmp $a; } ("pear", "apple", "fig"); print "@text\n";
sub numerically { $a <=> $b; }
@s = sort numerically (3, 20, 100); print "@s\n";
sub by_length { length($a) <=> length($b) || $a cmp $b; }
@s = sort by_length ("ccc", "a", "bb", "aa", "b"); print "@s\n";
$name = "numerically"; @s = sort $name (5, 40, 3); print "@s\n";
sub with_return { return $b <=> $a; }
@s = sort with_return (1, 3, 2); print "@s\n";
print "@n\n";
--- stdout
1 9 10 55 100
100 55 10 9 1
pear fig apple
3 20 100
a b aa bb ccc
3 5 40
3 2 1
10 9 100 1 55
=== the answer is the sign of the comparison's number
--- script
@s = sort { $a - $b; } (40000, 0, -40000); print "@s\n";
@s = sort { $a - $b; } (1.5, 1.25, 1.75); print "@s\n";
@s = sort { $b - $a; } (0.5, 0.25); print "@s\n";
--- stdout
-40000 0 40000
1.25 1.5 1.75
0.5 0.25
=== hash keys sorted by their values, and ties
--- script
%age = ("tom", 30, "ann", 25, "bob", 30, "cid", 20, "dan", 25);
@k = sort { $age{$a} <=> $age{$b} || $a cmp $b; } keys %age; print "@k\n";
sub by_age { $age{$b} <=> $age{$a}; }
@k = sort by_age keys %age;
print join(" ", &map_ages(@k)), "\n";
sub map_ages { local(@r); for $k (@_) { push(@r, $age{$k}); } @r; }
@t = sort { 0; } (3, 1, 2); print scalar(@t), "\n";
@t = sort { $a <=> $b; } (2, 1, 2, 1, 2); print "@t\n";
--- stdout
cid ann dan bob tom
30 30 25 25 20
3
1 1 2 2 2
=== $a and $b are the values themselves and are put back afterwards
--- script
$a = "old a"; $b = "old b";
@v = (3, 1, 2);
@s = sort { $a <=> $b; } @v;
print "$a|$b|@s\n";
@s = sort { @inner = sort { $b <=> $a; } (7, 9, 8); $a <=> $b; } (2, 3, 1);
print "@s|@inner|$a|$b\n";
--- stdout
old a|old b|1 2 3
1 2 3|9 8 7|old a|old b
=== last and return out of a comparison
--- script
$a = "A"; $b = "B";
for $i (1, 2) { @s = sort { last; } (3, 1, 2); print "not reached\n"; }
print "after last $a $b\n";
sub early { @s = sort { return "early"; } (3, 1, 2); "late"; }
$r = &early; print "$r $a $b\n";
sub early_list { @s = sort { return ("x", "y"); } (3, 1, 2); "late"; }
@r = &early_list; print "@r\n";
--- stdout
after last A B
early A B
x y
=== a comparison subroutine that does not exist
--- script
@s = sort nosuch (2, 1);
--- stderr
Undefined subroutine "nosuch" in sort at test.vk line 1.
--- status
255
=== a comparison block whose statement ends at the brace
--- script
@s = sort { $a <=> $b } (3, 11, 2); print "@s\n";
@s = reverse sort { $a cmp $b } ("b", "c", "a"); print "@s\n";
--- stdout
2 3 11
c b a
=== a die out of a comparison puts $a, $b and the stacks back
--- script
$a = "A"; $b = "B";
eval { @s = sort { die "in sort\n"; } (3, 1, 2); };
print "[$@] $a $b\n";
sub cmp_dies { die "named\n" if $a == 2 || $b == 2; $a <=> $b; }
eval { @s = sort cmp_dies (3, 1, 2); }; print $@;
@s = sort { $a <=> $b } (3, 1, 2); print "@s $a $b\n";
--- stdout
[in sort
] A B
named
1 2 3 A B
=== sorts nested six deep inside comparisons
--- script
sub s5 { @x = sort { $b <=> $a; } (1, 2); $a <=> $b; }
sub s4 { @x = sort s5 (1, 2, 3); $a <=> $b; }
sub s3 { @x = sort s4 (1, 2, 3); $a <=> $b; }
sub s2 { @x = sort s3 (1, 2, 3); $a <=> $b; }
sub s1 { @x = sort s2 (1, 2, 3); $a <=> $b; }
sub s0 { @x = sort s1 (1, 2); $a <=> $b; }
@r = sort s0 (3, 2, 1); print "@r @x\n";
--- stdout
1 2 3 1 2
