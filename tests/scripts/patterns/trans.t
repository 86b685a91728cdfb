# Transliteration: ranges, the count, c, d and s, the first occurrence and the last replacement
# byte, y///, the negated form, and counting without changing.

=== counts and rewrites
--- script
$_ = "Hello, World"; $n = tr/a-z/A-Z/; print "$n $_\n";
$_ = "Hello, World"; $n = tr/a-z//; print "$n $_\n";
$_ = "Hello, World!"; $n = tr/a-zA-Z//cd; print "$n $_\n";
$_ = "a,,b;;c  d"; $n = tr/a-zA-Z/ /cs; print "$n [$_]\n";
$_ = "abcabc"; tr/abc/xy/; print "$_\n";
$_ = "abcabc"; $n = tr/abc/xy/d; print "$n $_\n";
$_ = "aa"; tr/aa/xy/; print "$_\n";
$_ = "abc-"; tr/a-c-/A-C_/; print "$_\n";
$_ = "a-z"; tr/-az/+AZ/; print "$_\n";
$_ = "zyx"; $n = tr/z-a/A/; print "$n $_\n";
$s = "banana"; $n = ($s =~ y/a/A/); print "$n $s\n";
$s = "xyz"; $n = ($s !~ tr/a//); print "[$n]"; $n = ($s !~ tr/x//); print "[$n]\n";
--- stdout
8 HELLO, WORLD
8 Hello, World
3 HelloWorld
6 [a b c d]
xyyxyy
6 xyxy
xx
ABC_
A+Z
0 zyx
3 bAnAnA
[1][]
=== squeezing runs
--- script
$_ = "aabbccdd"; $n = tr/a-c//s; print "$n $_\n";
$_ = "aabbaa"; $n = tr/ab/xx/s; print "$n $_\n";
$_ = "hello   world"; $n = tr/ //s; print "$n $_\n";
$_ = "xaax"; $n = tr/a/x/s; print "$n $_\n";
$_ = "a\n\n\nb\n"; tr/\n//s; print $_;
--- stdout
6 abcdd
6 x
3 hello world
2 xxx
a
b
=== the complement maps every other byte in turn
--- script
$_ = "abcdef"; $n = tr/a-c//c; print "$n $_\n";
$_ = pack("C*", 0, 1, 2, 100); $n = tr/d//c; print "$n ", join(",", unpack("C*", $_)), "\n";
$_ = pack("C*", 0, 1, 2, 255); $n = tr/\000-\376/X/c; print "$n ", join(",", unpack("C*", $_)), "\n";
$_ = "az"; $n = tr/\000-\377\000-\377x-z/A/; print "$n $_\n";
--- stdout
3 abcccc
3 100,100,100,100
1 0,1,2,88
2 AA
=== the target's number and a value that is not text
--- script
$n = 1234; $n =~ tr/1-4/5-8/; print $n + 1, "\n";
$x = "aaa"; $x =~ tr/a/b/; print "$x\n";
$a[2] = "q"; $a[2] =~ tr/q/Q/; print "$a[2]\n";
--- stdout
5679
bbb
Q
=== an empty search list with c: every byte is in the complement and keeps its value
--- script
$_ = "ab\n"; $n = tr///c; print "$n $_";
$_ = "ab"; $n = tr///cd; print "$n [$_]\n";
$_ = "aab"; $n = tr///cs; print "$n $_\n";
--- stdout
3 ab
2 []
3 ab
