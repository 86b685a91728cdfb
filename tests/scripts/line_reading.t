# Reading lines into $_ and printing them back: lines that cross the stream's refills, short
# and long lines around the sizes copied in one block, other one-byte separators, NUL bytes,
# a last line without newline, reads mixed with getc, read and tell, and the value size limit.

=== lines of every length up to 300 bytes cross the refills and come back unchanged
--- script
sub line { local($i) = @_; "$i:" . ("abcdefghij" x 30); }
open(O, ">data") || die "no: $!";
for ($i = 0; $i < 4000; $i++) { print O substr(&line($i), 0, $i % 300), "\n"; }
close(O);
open(F, "data") || die "no: $!";
$bad = 0;
while (<F>) { $bad++ if $_ ne substr(&line($. - 1), 0, ($. - 1) % 300) . "\n"; }
print "$bad bad of $.\n";
print eof(F) ? "at end\n" : "not at end\n";
--- stdout
0 bad of 4000
at end
=== lines from 60 to 70 bytes, each written by print of one value and read back
--- script
open(O, ">data") || die;
for ($n = 60; $n <= 70; $n++) { $l = ("-" x ($n - 1)) . "\n"; print O $l; }
close(O);
open(F, "data");
while (<F>) { print length($_), " "; }
print "\n";
--- stdout
60 61 62 63 64 65 66 67 68 69 70 
=== a one-byte separator other than newline, and a changed separator between reads
--- file in
a:bb:ccc
dd:
--- script
open(F, "in");
$/ = ":";
while (<F>) { print "[$_]"; last if $. == 2; }
$/ = "\n";
$rest = <F>; print "{$rest}";
$/ = "c";
$c = <F>; print defined($c) ? "<$c>" : "undef", "\n";
--- stdout
[a:][bb:]{ccc
}<dd:
>
=== NUL bytes inside lines are kept, and count in the length
--- script
open(O, ">data"); print O "a\0b\n", "\0\n", "\0\0\0"; close(O);
open(F, "data");
while (<F>) { $s = $_; $s =~ s/\0/0/g; chop($s) if $s =~ /\n$/; print length($_), " $s\n"; }
--- stdout
4 a0b
2 0
3 000
=== a last line without newline, and a last line that is exactly 0
--- script
open(O, ">one"); print O "x\ny"; close(O);
open(O, ">zero"); print O "1\n0"; close(O);
open(F, "one"); while (<F>) { print "[$_]"; } print "\n";
open(F, "zero"); while (<F>) { print "[$_]"; } print " $.\n";
--- stdout
[x
][y]
[1
] 2
=== getc, read and tell between line reads
--- file in
first
second
third
fourth
--- script
open(F, "in");
$l = <F>; print "$l", tell(F), "\n";
$c = getc(F); print "$c ", tell(F), "\n";
$l = <F>; print "$l", tell(F), "\n";
read(F, $buf, 3); print "$buf ", tell(F), "\n";
$l = <F>; print "$l";
$l = <F>; print "$l", tell(F), " $.\n";
--- stdout
first
6
s 7
econd
13
thi 16
rd
fourth
26 4
=== a line longer than one refill, and the line after it
--- script
open(O, ">long") || die;
print O "x" x 30000, "y" x 30000, "\nnext\n";
close(O);
open(F, "long");
$l = <F>; print length($l), " ", substr($l, 29999, 2), "\n";
$l = <F>; print $l;
--- stdout
60001 xy
next
=== a line beyond the size of a value ends the process
--- script
open(O, ">long") || die;
print O "x" x 30000, "y" x 30000, "z" x 10000, "\n";
close(O);
open(F, "long");
$l = <F>;
print "not reached\n";
--- stderr
Allocation too large: 10001
--- status
1
=== the @ARGV loop with -n reads every line of each file, counting on
--- file a
1
22
--- file b
333
--- args
-n
--- script
print "$ARGV $. ", length($_), "\n";
--- after
a b
--- stdout
a 1 2
a 2 3
b 3 4
=== print of one value: the number format, the separators, an advanced text, a long text
--- script
$# = "%.2f";
print 3.14159; print "\n";
undef $#;
print 2.5, "\n";
$, = "-"; $\ = "!\n";
print "a";
print "a", "b";
$, = ""; $\ = "";
$s = "0123456789" x 7; $s =~ s/^...//; print $s; print "\n";
$t = "z" x 5000;
open(O, ">t"); print O $t; print O "\n"; print O $t; close(O);
print -s "t", "\n";
--- stdout
3.14
2.5
a!
a-b!
3456789012345678901234567890123456789012345678901234567890123456789
10001
=== standard input through a pipe: short and long lines, copied by print
--- stdin nonl
one
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
last
--- script
while (<STDIN>) { print length($_), " "; $all .= $_; }
print "\n$.\n";
print $all;
--- stdout nonl
4 70 140 1 200 4 
6
one
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
last
