# write: the handle it writes to, its result, its warnings, and the errors of values lines.

=== write to a file handle, by bare word and by name
--- script
open(OUT, ">out.txt") || die "cannot write";
$x = "first"; $r1 = write(OUT);
$name = "OUT"; $x = "second"; $r2 = write($name);
close(OUT);
print "$r1 $r2\n";
open(IN, "out.txt"); while (<IN>) { print "read: $_"; }
format OUT =
<@<<<<<<>
$x
.
--- stdout
1 1
read: <first  >
read: <second >
=== write makes its handle the current output handle; select picks the default one
--- script
open(OUT, ">out.txt") || die "cannot write";
$= = 50;
write(OUT);
print "$=\n";
$= = 7; select(STDOUT); print "$=\n";
select(OUT); $r = write; select(STDOUT);
close(OUT);
open(IN, "out.txt"); while (<IN>) { $n++; } print "$n $r\n";
format OUT =
line
.
--- stdout
60
50
2 1
=== a format written to standard error
--- script
write(STDERR);
format STDERR =
to @<<<<<
"stderr"
.
--- stderr
to stderr
=== write without a format, to a handle opened for input, or to a closed handle
--- args
-w
--- script
open(IN, "test.vk");
format IN =
never
.
$r1 = write(NONE) . write(NONE);
$r2 = write(STDOUT);
$r3 = write(IN);
close(IN);
$r4 = write(IN);
print "[$r1][$r2][$r3][$r4]\n";
--- stdout
[][][][]
--- stderr
No format for filehandle at test.vk line 6.
Filehandle only opened for input at test.vk line 7.
Write on closed filehandle at test.vk line 9.
=== without -w a failed write is silent
--- script
$r = write(STDIN);
print "[$r]\n";
--- stdout
[]
=== write answers "" when the stream reports an error
--- script
open(FULL, ">/dev/full") || die "no /dev/full";
select(FULL); $| = 1; select(STDOUT);
$r = write(FULL);
print "[$r]\n";
format FULL =
some text
.
--- stdout
[]
=== more values than fields
--- script
$a = 1;
write;
format STDOUT =
@<< @<<
$a, $b, $c
.
--- stderr
Too many field values at test.vk line 5.
--- status
255
=== fewer values than fields
--- script
write;
format STDOUT =
@<< @<< @<<
$a, $b
.
--- stderr
Not enough field values at test.vk line 4.
--- status
255
=== a ^ field needs a variable
--- script
write;
format STDOUT =
@<< ^<<
$a, "text"
.
--- stderr
^ field requires scalar lvalue at test.vk line 4.
--- status
255
=== a values line that does not parse
--- script
print "before\n";
$! = 0; write;
format STDOUT =
@<<
$a, )
.
--- stdout
before
--- stderr
Invalid component in string or format at test.vk line 5.
--- status
255
=== the values line is compiled in the package of its format
--- script
package other;
$v = "other's";
write;
format STDOUT =
@<<<<<<<<
$v
.
--- stdout
other's
=== a format defined again replaces the old one
--- script
write;
format STDOUT =
old
.
format STDOUT =
new
.
--- stdout
new
=== a write from inside a field, to another handle and to the same one
--- script
sub inner { write(STDERR); return "outer"; }
sub again { $n++; write if $n < 3; return "again$n"; }
$x = "x";
write;
# The inner write made STDERR the current output handle, which $~ would change.
select(STDOUT); $~ = "SELF"; write;
format STDOUT =
@<<<<< @<<<
&inner, $x
.
format STDERR =
inner @<
$x
.
format SELF =
<@<<<<<<<<>@<
&again, $n
.
--- stdout
outer  x
<again3   >3
<again3   >3
<again3   >3
--- stderr
inner x
=== a write that calls itself without end stops with a fatal error
--- script
sub forever { write; return 1; }
$! = 0; write;
format STDOUT =
@< @<
&forever, $n
.
--- stderr
Recursion too deep in subroutine "forever" at test.vk line 1.
--- status
255
=== an error of a values line caught by eval leaves the command's line as it was
--- script
eval { write; };
print "caught: [$@]\n";
eval { write; }; print "again: [$@]\n";
warn "still line 4";
format STDOUT =
@<<
$a, )
.
--- stdout
caught: [Invalid component in string or format at test.vk line 7.
]

again: []
--- stderr
still line 4 at test.vk line 4.
=== $~ naming a format that does not exist
--- args
-w
--- script
$~ = "MISSING";
$r = write;
print "[$r]\n";
format STDOUT =
never used
.
--- stdout
[]
--- stderr
No format for filehandle at test.vk line 2.
=== temporaries made by field expressions go as each field is placed
--- script
$t = "a " x 6000;
@b = (1, 2, 3);
open(OUT, ">out.txt") || die "cannot write";
$r = write(OUT);
close(OUT);
open(IN, "out.txt"); while (<IN>) { $n++; $last = $_; }
print "$r $n $last";
format OUT =
~~^< @<
$t, @b = @b
.
--- stdout
1 6000   a  3
