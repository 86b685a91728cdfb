# pack and unpack in the 16-bit layouts, their counts, checksums and uuencoding; vec on both
# sides of an assignment; the string forms of & | ^.

=== pack gives exact bytes
--- script
print unpack("H*", pack("A3 a3", "x", "y")), "\n";
print unpack("H*", pack("n N v V", 258, 1, 258, 1)), "\n";
print unpack("H*", pack("s S i I l L", -2, 65535, 1, 70000, -3, 4294967295)), "\n";
print unpack("H*", pack("c C c", -1, 255, 256 + 65)), "\n";
print unpack("H*", pack("b8 B8 b3 B3 b*", "10000000", "10000000", "111", "111", "0101")), "\n";
print unpack("H*", pack("h2 H2 h3 H*", "12", "12", "abc", "f0e")), "\n";
print unpack("H*", pack("x5 X2", 0)), " ", length(pack("a2 @5", "x")), length(pack("x3 @1", 0)), "\n";
print unpack("H*", pack("N n", 4294967295, -1)), " ", unpack("H*", pack("N", 4294967296 + 7)), "\n";
print unpack("H*", pack("f d", 1.5, -2.25)), "\n";
print unpack("H*", pack("a* A2 a", "ab", "long", "")), "\n";
print unpack("H*", pack("C*", 1, 2, 3)), " ", unpack("H*", pack("Z2 C", 9)), "\n";
--- stdout
782020790000
010200000001020101000000
feffffff01007011fdffffffffffffff
ffff41
018007e00a
2112ba0cf0e0
000000 51
ffffffffffff 00000007
0000c03f00000000000002c0
61626c6f00
010203 09
=== unpack reads every letter back
--- script
push(@r, unpack("s S i I l L v V n N", pack("s S i I l L v V n N", -1, 65535, -2, 40000, -100000, 3000000000, 513, 67305985, 65535, 4294967295)));
print "@r\n";
push(@c, unpack("c C c*", "\377\377\200\177")); print "@c\n";
push(@f, unpack("f d F D", pack("f d F D", 1.5, -2.25, 0.125, 1e10))); print "@f\n";
print "[", unpack("A5", "ab \0 "), "][", unpack("a5", "ab"), "]\n";
print unpack("b*", "\x01\x80"), " ", unpack("B*", "\x01\x80"), " ", unpack("b3", "\x07"), " ", unpack("B20", "\xff"), "\n";
print unpack("h*", "\x12\xab"), " ", unpack("H*", "\x12\xab"), " ", unpack("H3", "\x12\xab"), "\n";
push(@n, unpack("n*", "\1\2\3")); print scalar(@n), " @n\n";
--- stdout
-1 65535 -2 40000 -100000 3000000000 513 67305985 65535 4294967295
-1 255 -128 127
1.5 -2.25 0.125 10000000000
[ab][ab]
1000000000000001 0000000110000000 111 11111111
21ba 12ab 12a
1 258
=== unpack in scalar context gives the first item
--- script
print scalar(unpack("x2 n", "\0\0\1\2")), "\n";
print scalar(unpack("a2 n", "xyz")), "\n";
print scalar(unpack("%32C*", "abc")), "\n";
--- stdout
258
xy
294
=== checksums
--- script
print unpack("%32C*", "abc"), " ", unpack("%8C*", "\377\001"), " ", unpack("%3C*", "\7\7"), "\n";
print unpack("%C*", "\377" x 300), " ", unpack("%1C*", "\1\1\1"), "\n";
print unpack("%32l*", pack("l*", -5, 2)), " ", unpack("%8l*", pack("l*", -5, 2)), "\n";
print unpack("%16d*", pack("d*", -3.5, 1)), " ", unpack("%40N*", pack("N*", 4294967295, 4294967295)), "\n";
print unpack("%32a*", "ab"), "\n";
--- stdout
294 0 6
10964 1
4294967293 253
65533.5 8589934590
195
=== uuencoding: lines of 45 bytes, or the count rounded to threes and at most 63
--- script
print pack("u", "hello world");
print pack("u", "\0\0\0");
print pack("u4", "abcdefgh");
$long = pack("u100", "y" x 70); print length($long), " ", substr($long, 0, 1), "\n";
print unpack("u", pack("u", "x" x 100)) eq "x" x 100 ? "round trip\n" : "differs\n";
print unpack("u", pack("u", "\0\1\2\377")) eq "\0\1\2\377" ? "bytes\n" : "differs\n";
--- stdout
+:&5L;&\@=V]R;&0`
#````
#86)C
#9&5F
"9V@`
100 _
round trip
bytes
=== p stores a token that only this run's pack made
--- script
$p = pack("p", "text");
print length($p), " ", unpack("p", $p), "|", unpack("p", "\1\2\3\4"), "|", unpack("p", "\0\0\0\0"), "|\n";
--- stdout
4 text|||
=== pack with X before the start is fatal
--- script
print "a"; $x = pack("a X2", "z");
--- stdout nonl
a
--- stderr
X outside of string at test.vk line 1.
--- status
255
=== pack with % is fatal
--- script
pack("%", 0);
--- stderr
% may only be used in unpack at test.vk line 1.
--- status
255
=== unpack with x past the end is fatal
--- script
unpack("x5", "ab");
--- stderr
x outside of string at test.vk line 1.
--- status
255
=== unpack with X before the start is fatal
--- script
push(@x, unpack("a X2", "ab"));
--- stderr
X outside of string at test.vk line 1.
--- status
255
=== unpack with @ past the end is fatal
--- script
unpack("@9", "ab");
--- stderr
@ outside of string at test.vk line 1.
--- status
255
=== vec reads bit fields and assigns them in place
--- script
vec($v, 3, 4) = 15; print unpack("H*", $v), " ", vec($v, 0, 16), "\n";
$w = "ab"; vec($w, 0, 8) = 65; print "$w\n";
vec($w, 1, 16) = 0x4344; print "$w\n";
$x = "z"; vec($x, 0, 3) = 5; print ord($x), "\n";
vec($x, 1, 32) = 0x41424344; print substr($x, 4), " ", length($x), "\n";
print vec("abc", 1, 8), vec("abc", 0, 1), vec("abc", 9, 1), vec("abc", 100, 8), vec("abc", 0, 5), "\n";
print vec("abc", -1, 8), vec("abc", 0, 0), vec("abc", 0, 12), "\n";
$y = "q"; vec($y, 70000, 8) = 1; print length($y), "\n";
--- stdout
00f0 240
Ab
AbCD
125
ABCD 8
981101
000
1
=== the string forms of & | ^
--- script
print "AB" | "  c", "|", "ab" & "a", "|", unpack("H*", "ab" ^ "ab"), "|", "a" ^ "  ", "\n";
$a = "ab"; $b = "abcd"; $a |= $b; print "$a\n";
$a = "abcd"; $b = "  "; $a ^= $b; print "$a\n";
print 12 | 3, " ", "12" | "3", "\n";
vec($z, 0, 1) = 1;
--- stdout
abc|a|0000|A 
abcd
ABcd
15 32
