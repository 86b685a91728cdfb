# File handles: reading with each separator, the @ARGV loop, in-place editing, printing with
# the separators, select and $|, read and write, stat and the file tests, directories.

=== reading lines with each record separator
--- file in
a
b

c
--- script
open(F, "in") || die "no: $!";
while (<F>) { print "[$_]"; }
close(F);
$/ = "";
open(F, "in"); while (<F>) { print "<$_>"; } close(F);
undef $/;
open(F, "in"); $all = <F>; print length($all), "\n"; close(F);
$/ = "b\n";
open(F, "in"); push(@l, <F>); print scalar(@l), "\n"; close(F);
--- stdout
[a
][b
][
][c
]<a
b

><c
>7
2
=== -0777 reads the whole file as one record
--- args
-0777 -n
--- file in
x
y
--- script
print length($_), "\n";
--- after
in
--- stdout
4
=== a list read gives every line
--- file in
1
2
3
--- script
open(F, "in"); push(@all, <F>); print scalar(@all), ":", @all;
$more = <F>; print defined($more) ? "more\n" : "end\n";
--- stdout
3:1
2
3
end
=== the @ARGV loop over two files with $. and eof
--- file one
1a
1b
--- file two
2a
--- script
while (<>) {
  chop;
  print "$ARGV $. $_", (eof ? " last" : ""), "\n";
}
print "done $.\n";
--- after
one two
--- stdout
one 1 1a
one 2 1b last
two 3 2a last
done 3
=== eof() is false between files while another follows
--- file one
a
--- file two
b
--- script
while (<>) { chop; print $_, eof() ? " end" : "", "\n"; }
--- after
one two
--- stdout
a
b end
=== a name in @ARGV that cannot be opened is reported and skipped
--- file two
b
--- script
while (<>) { print; }
--- after
nosuch two
--- stdout
b
--- stderr
Can't open nosuch: No such file or directory
=== <> with an empty @ARGV reads standard input
--- script
while (<>) { print "got $_"; }
--- stdin
x
--- stdout
got x
=== -i.bak edits the file and keeps the original as its backup
--- args
-i.bak -p
--- file data.txt
hello
world
--- script
chop; $_ = "<$_>\n";
--- after
data.txt
--- check data.txt
<hello>
<world>
--- check data.bak
hello
world
=== -i.bak skips a second file whose backup name is taken
--- args
-i.bak -p
--- file prog.c
c
--- file prog.h
h
--- script
$_ = "edited $_";
--- after
prog.c prog.h
--- check prog.c
edited c
--- check prog.bak
c
--- check prog.h
h
--- stderr
Can't do inplace edit on prog.h: its backup prog.bak was made from another file, <> line 1.
=== -i without an extension refuses to edit
--- args
-i -p
--- file f
x
--- script
1;
--- after
f
--- stderr
Can't do inplace edit without backup.
--- status
255
--- check f
x
=== print with the field and record separators, and the number format
--- script
$, = "-"; $\ = "!\n"; print "a", "b"; print "c";
$, = ""; $\ = "";
$# = "%.2f"; print 3.14159, "\n";
$# = "%d"; print 2.5, "\n";
$# = "%.1f"; printf("%d\n", 7);
--- stdout
a-b!
c!
3.14
2.5
7
=== select returns the old handle and $| applies to the selected one
--- script
open(OUT, ">o.txt");
$old = select(OUT); $| = 1; print "x\n"; select($old);
print "$old $|\n";
close(OUT);
open(IN, "o.txt"); print <IN>;
--- stdout
main'STDOUT 0
x
=== reopening STDOUT keeps earlier output where it was
--- script
print "before\n";
open(STDOUT, ">out.txt") || die "reopen: $!";
print "to file\n";
close(STDOUT);
--- stdout
before
--- check out.txt
to file
=== a duplicated handle writes to the same file
--- script
open(A, ">d.txt"); print A "one\n";
open(B, ">&A"); print B "two\n"; close(B); close(A);
open(A, "d.txt"); print <A>;
--- stdout
one
two
=== getc, read with an offset, and their failures
--- script
open(F, ">r.txt"); print F "abcdef"; close(F);
open(F, "r.txt");
print getc(F), "\n";
read(F, $b, 3); print "$b\n";
read(F, $b, 2, 5); print length($b), " ", unpack("H*", $b), "\n";
$r = read(F, $b, -1); print defined($r) ? "def\n" : "undef\n";
$c = getc(F); print defined($c) ? "char\n" : "end\n";
close(F);
--- stdout
a
bcd
7 62636400006566
undef
end
=== syswrite never writes past the data
--- script
print "x";
syswrite(STDOUT, "hello", 3);
syswrite(STDOUT, "hello", 10, 2);
syswrite(STDOUT, "hello", 2, -2);
print "\n";
--- stdout
xhelllolo
=== tell and seek
--- script
open(F, ">t.txt"); print F "line1\nline2\n"; close(F);
open(F, "t.txt"); $l = <F>; print tell(F), "\n";
seek(F, 2, 0); $l = <F>; print $l;
print tell(NOSUCH), "\n";
--- stdout
6
ne1
-1
=== a failed open sets $!
--- script
open(F, "nosuch") || print "fail: $!\n";
--- stdout
fail: No such file or directory
=== a pipe from a command is refused with a message
--- script
open(P, "echo hi|") || print "no pipe\n";
--- stderr
Opening a pipe from a command is not yet available in this build at test.vk line 1.
--- status
255
=== a pipe to a command is refused with a message
--- script
open(P, "| cat");
--- stderr
Opening a pipe to a command is not yet available in this build at test.vk line 1.
--- status
255
=== file-name expansion is refused with a message
--- script
while (<*.c>) { print; }
--- stderr
File-name expansion (<pattern>) is not yet available in this build at test.vk line 1.
--- status
255
=== warnings for handles that are not open
--- args
-w
--- script
close(NEVER);
print NEVER "x";
open(IN, "test.vk"); print IN "x";
--- stderr
Close on unopened file <NEVER> at test.vk line 1.
Filehandle never opened at test.vk line 2.
Filehandle opened only for input at test.vk line 3.
=== stat, file tests and the _ cache
--- script
open(F, ">f.txt"); print F "hello\n"; close(F);
push(@s, stat("f.txt")); print scalar(@s), " ", $s[7], "\n";
print -e "f.txt" ? "e" : "-", -s _, -f _ ? "f" : "-", -d _ ? "d" : "-", "\n";
print -T "f.txt" ? "T" : "-", -B "f.txt" ? "B" : "-", "\n";
print -T "." ? "T" : "-", -B "." ? "B" : "-", "\n";
open(F, ">empty"); close(F);
print -T "empty" && -B "empty" ? "both\n" : "not\n";
$e = -e "nosuch"; print defined($e) ? "def\n" : "undef\n";
print -l "f.txt" eq "" ? "no link\n" : "link\n";
print unlink("f.txt", "empty", "nosuch"), "\n";
--- stdout
13 6
e6f-
T-
-B
both
undef
no link
2
=== -l on a handle is fatal
--- script
print -l STDIN;
--- stderr
You can't use -l on a filehandle at test.vk line 1.
--- status
255
=== chmod and utime count the files they changed
--- script
open(F, ">a"); close(F);
print chmod(0600, "a", "nosuch"), "\n";
print utime(1000000000, 1000000000, "a"), "\n";
push(@s, stat("a")); print $s[9], " ", $s[2] & 0777, "\n";
--- stdout
1
1
1000000000 384
=== directory listing of a folder
--- file d/B.txt
--- file d/a
--- script
opendir(D, "d") || die "opendir: $!";
while (defined($n = readdir(D))) { $seen{$n}++; $count++; }
print "$count ", $seen{"."}, $seen{".."}, $seen{"B.txt"}, $seen{"a"}, "\n";
rewinddir(D); $first = readdir(D); $pos = telldir(D); $second = readdir(D);
seekdir(D, $pos); print readdir(D) eq $second ? "same\n" : "differ\n";
closedir(D);
print opendir(E, "nosuch") ? "opened\n" : "failed\n";
--- stdout
4 1111
same
failed
=== a fatal error after output exits 255, not with a terminal probe's error number
--- script
print "a\n";
printf("%s\n", "b");
die "stop\n";
--- stdout
a
b
--- stderr
stop
--- status
255
=== a fatal error after reading piped input exits 255
--- script
$l = <STDIN>; print $l;
die "stop\n";
--- stdin
x
y
--- stdout
x
--- stderr
stop
--- status
255
=== chmod, utime and unlink take their names from a list
--- file a
--- file b
--- script
push(@names, "a", "b", "nosuch");
print chmod(0640, @names), "\n";
push(@s, stat("b")); print $s[2] & 0777, "\n";
print utime(86400, 172800, @names), "\n";
print unlink(@names), "\n";
print -e "a" ? "kept\n" : "gone\n";
--- stdout
2
416
2
2
gone
=== a write that cannot reach the file is reported, by print or by close
--- args
-w
--- script
open(F, ">/dev/full") || die "open: $!";
$r = print F "x"; print "buffered print: ", $r ? "ok" : "fail", "\n";
$r = close(F); print "close: ", $r ? "ok" : "fail: $!", "\n";
open(F, ">/dev/full"); select(F); $| = 1; $r = print F "x"; select(STDOUT);
print "flushed print: ", $r ? "ok" : "fail", "\n";
close(F);
$r = print F "y"; print "closed: ", $r ? "ok" : "fail", "\n";
--- stdout
buffered print: ok
close: fail: No space left on device
flushed print: fail
closed: fail
--- stderr
Print on closed filehandle at test.vk line 7.
=== read, sysread and syswrite check their length and offset
--- script
open(G, ">g.txt"); print G "abc"; close(G);
open(G, "g.txt");
$n = read(G, $buf, 2, -5); print defined($n) ? "n=$n" : "undef", "\n";
$buf = "xyz"; $n = read(G, $buf, 2, -1); print "$n [$buf]\n";
$n = sysread(G, $buf, 5, 6); print "$n ", unpack("H*", $buf), "\n";
$r = syswrite(STDOUT, "abc", 2, 5); print defined($r) ? "w=$r" : "undef", "\n";
$r = syswrite(STDOUT, "abc", -1); print defined($r) ? "w=$r" : "undef", "\n";
$r = ioctl(STDOUT, 0x1234, 5); print defined($r) ? "io=$r" : "undef: $!", "\n";
--- stdout
undef
2 [xyab]
0 787961620000
undef
undef
undef: Invalid argument
=== in-place editing takes names literally, and refuses what is not a regular file
--- args
-i.bak -p
--- file >odd
a
--- file &x
b
--- file sub/x
--- script
$_ = "E$_";
--- after
'>odd' '&x' sub
--- check >odd
Ea
--- check >odd.bak
a
--- check &x
Eb
--- check &x.bak
b
--- stderr
Can't do inplace edit: sub is not a regular file, <> line 2.
=== warnings of the handle operations
--- args
-w
--- script
$r = tell(NOPE);
$r = seek(NOPE, 0, 0);
$r = <NOPE>;
open(F, "test.vk"); close(F); $r = <F>;
open(F, "test.vk"); $r = read(F, $r, 1, 0, 5);
$r = syswrite(F, "abc", 1, 0, 5);
$r = syswrite(NOPE, "abc", 1);
$r = send(NOPE, "x", 0);
--- stderr
tell() on unopened file at test.vk line 1.
seek() on unopened file at test.vk line 2.
Read on closed filehandle <NOPE> at test.vk line 3.
Read on closed filehandle <F> at test.vk line 4.
Too many args on read at test.vk line 5.
Too many args on syswrite at test.vk line 6.
Syswrite on closed filehandle at test.vk line 7.
Send on closed socket at test.vk line 8.
=== fcntl and the socket functions are refused
--- script
open(F, "test.vk"); fcntl(F, 1, 2);
--- stderr
fcntl is not implemented at test.vk line 1.
--- status
255
=== recv on an open handle is refused
--- script
open(F, "test.vk"); recv(F, $b, 1, 0);
--- stderr
Unsupported socket function at test.vk line 1.
--- status
255
=== truncate, fileno and binmode
--- script
truncate("nope", 0) || print "failed: $!\n";
open(T, ">tt"); print T "abcdef"; truncate(T, 2); close(T); print -s "tt", "\n";
truncate("tt", 1); print -s "tt", "\n";
print fileno(STDIN), fileno(STDOUT), fileno(STDERR), " ", binmode(STDOUT), "\n";
$x = fileno(NOPE); print defined($x) ? "def\n" : "undef\n";
--- stdout
failed: No such file or directory
2
1
012 1
undef
=== in-place editing that cannot rename leaves the original in place
--- args
-i.bakbak
--- script
$name = ("a" x 250) . ".c";
open(F, ">$name"); print F "keep\n"; close(F);
push(@ARGV, $name);
while (<>) { print "E$_"; }
open(F, $name) || die "lost: $!";
print STDOUT "original: ", <F>;
--- stdout
original: keep
--- stderr
Can't do inplace edit on aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.c: File name too long at test.vk line 4.
=== in-place editing puts the original back when its replacement cannot be opened
--- file prog.c
abc
--- file ed.vk
s/a/b/;
--- args
-e 'print "set up\n";'
--- stdout
set up
--- then
(ulimit -n 4; {vesk} -i.bak -p ed.vk prog.c) 2>&1; echo "status $?"; cat prog.c; ls prog*
--- then-stdout
Can't do inplace edit on prog.c: Too many open files.
status 0
abc
prog.c
=== in-place editing refuses a backup name that is the file itself
--- file prog.c
abc
--- before
ln -s prog.c prog.bak
--- args
-i.bak -pe 's/a/b/'
--- after
prog.c
--- stderr
Can't do inplace edit: prog.c > 14 characters.
--- check prog.c
abc
=== reopening a handle whose pending output cannot be written warns
--- script
open(STDERR, ">err.txt") || die "stderr: $!";
open(F, ">/dev/full"); print F "x";
open(F, ">o2") || die "reopen: $!";
print F "ok\n"; close(F);
open(G, "o2"); print <G>;
close(STDERR); open(E, "err.txt"); $w = <E>;
print $w eq "Warning: unable to close filehandle F prop" . "erly.\n" ? "warned\n" : "not: $w";
--- stdout
ok
warned
=== reopening STDIN drops what was read ahead
--- script
$l = <STDIN>; print "got $l";
open(F, ">o2"); print F "file\n"; close(F);
open(STDIN, "<o2") || die "reopen: $!";
$l = <STDIN>; print "then $l";
--- stdin
a
b
--- stdout
got a
then file
=== ioctl with a buffer, with a number, and on a handle that is not open
--- script
open(F, "test.vk");
$b = ""; print ioctl(F, 0, $b), " ", length($b), "\n";
$n = 0; print ioctl(F, 1, $n), "\n";
$c = "x" x 300; $r = ioctl(F, 0x104, $c); print defined($r) ? $r : "undef", " ", length($c), "\n";
$r = ioctl(NOPE, 0, $b); print defined($r) ? "def" : "undef: $!", "\n";
--- stdout
2 256
0 but true
undef 300
undef: Bad file descriptor
=== DATA read before its __END__ line reads the lines after it
--- script
while ($l = <DATA>) { print "data: $l"; }
print "done\n";
__END__
first
second
--- stdout
data: first
data: second
done
=== a handle held in a scalar as a copy of its symbol entry
--- file in.txt
l1
l2
--- script
$out = *STDOUT;
print $out "print\n";
printf $out "%s\n", "printf";
open(IN, "in.txt") || die "open: $!";
$in = *IN;
$first = <$in>;
print "first $first";
while (<$in>) { print "loop $_"; }
close($in);
print eof(IN) ? "closed\n" : "open\n";
--- stdout
print
printf
first l1
loop l2
closed
