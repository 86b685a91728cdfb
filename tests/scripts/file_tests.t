# The file tests: each stats a name or a handle into the stat cache, which `_` reuses.

=== the type, size and permission tests
--- file text.txt
hello
--- file empty
--- file sub/x
--- script
chmod(0640, "text.txt");
print -e "text.txt" ? "e" : "-", -f _ ? "f" : "-", -d _ ? "d" : "-", -s _, "\n";
print -r _ ? "r" : "-", -w _ ? "w" : "-", -x _ ? "x" : "-", -R _ ? "R" : "-", -X _ ? "X" : "-", "\n";
print -z "empty" ? "z" : "-", -z "text.txt" ? "z" : "-", "\n";
print -d "sub" ? "d" : "-", -f _ ? "f" : "-", -e "sub/x" ? "e" : "-", "\n";
print -p "text.txt" ? "p" : "-", -c _ ? "c" : "-", -b _ ? "b" : "-", -S _ ? "S" : "-", "\n";
print -u "text.txt" ? "u" : "-", -g _ ? "g" : "-", -k _ ? "k" : "-", "\n";
--- stdout
ef-6
rw-R-
z-
d-e
----
---
=== a test of a missing file is undefined and leaves $! set
--- script
$e = -e "nosuch";
print defined($e) ? "def" : "undef", " $!\n";
$s = -s _;
print defined($s) ? "def\n" : "undef\n";
--- stdout
undef No such file or directory
undef
=== a handle operand is examined through its stream
--- file in.txt
abc
--- script
open(F, "in.txt");
print -s F, " ", -f F ? "f" : "-", " ", -T F ? "T" : "-", "\n";
print -s _, "\n";
--- stdout
4 f T
4
=== a test on a handle that is not open warns and is undefined
--- args
-w
--- script
$s = -s NOPE;
print defined($s) ? "def\n" : "undef\n";
$t = -T NOPE;
print defined($t) ? "def\n" : "undef\n";
--- stdout
undef
undef
--- stderr
Stat on unopened file <NOPE> at test.vk line 1.
Test on unopened file <NOPE> at test.vk line 3.
=== -T and -B: text, binary, empty, a directory, and _ after a name
--- file t
plain text
--- file empty
--- script
open(B, ">b"); print B "a\0b"; close(B);
open(B, ">odd"); print B "\201\202\203\204abcdef"; close(B);
print "t ", -T "t" ? "T" : "-", -B "t" ? "B" : "-", "\n";
print "b ", -T "b" ? "T" : "-", -B "b" ? "B" : "-", "\n";
print "odd ", -T "odd" ? "T" : "-", -B "odd" ? "B" : "-", "\n";
print "empty ", -T "empty" ? "T" : "-", -B "empty" ? "B" : "-", "\n";
print ". ", -T "." ? "T" : "-", -B "." ? "B" : "-", "\n";
-e "t"; print -T _ ? "T\n" : "-\n";
--- stdout
t T-
b -B
odd -B
empty TB
. -B
T
=== -M, -A and -C give the age at start in days
--- file f
--- script
utime($^T - 86400, $^T - 2 * 86400, "f");
print -A "f", " ", -M "f", "\n";
print -C "f" < 1 ? "recent\n" : "old\n";
--- stdout
1 2
recent
=== -t on a handle, a descriptor number, and a name that is neither
--- script
print -t STDIN ? "tty" : "no", "\n";
print -t "0" ? "tty" : "no", "\n";
$x = -t "nosuch";
print defined($x) ? "def\n" : "undef\n";
--- stdout
no
no
undef
=== -l is never a link here, and its errors
--- file f
--- script
print -l "f" eq "" ? "no link\n" : "link\n";
$x = -l "nosuch"; print defined($x) ? "def\n" : "undef\n";
print -l "f" eq "" && -l _ eq "" ? "lstat reused\n" : "not\n";
--- stdout
no link
undef
lstat reused
=== -l _ after a plain stat is fatal
--- file f
--- script
stat("f");
print -l _;
--- stderr
The stat preceding -l _ wasn't an lstat at test.vk line 2.
--- status
255
=== -T on standard input examines what is buffered and leaves it to be read
--- script
print -T STDIN ? "T" : "-", -B _ ? "B" : "-", "\n";
print <STDIN>;
--- stdin
hello
--- stdout
T-
hello
