# Loop conditions that read a line into a variable: `while ($l = <F>)`, `while (defined($l =
# <F>))` and `while (<$name>)`, with the end of input, "0" lines, $., $/ and the @ARGV loop.

=== $l = <F>: each line in $l, $_ untouched, $l undefined after the end, $. counted
--- file in
a
bb
--- script
open(F, "in"); $_ = "keep";
while ($l = <F>) { print "[$l]"; }
print defined($l) ? "defined" : "undef", " $. $_\n";
$l = "again"; while ($l = <F>) { print "never"; } print defined($l) ? "defined\n" : "undef\n";
--- stdout
[a
][bb
]undef 2 keep
undef
=== $l = <F> stops at a last line "0" without newline, not at "0" and a newline
--- script
open(O, ">zero"); print O "0\n", "1\n", "0"; close(O);
open(F, "zero"); while ($l = <F>) { print "[$l]"; } print " $. [$l]\n";
open(F, "zero"); until (!($l = <F>)) { print "<$l>"; } print "\n";
--- stdout
[0
][1
] 3 [0]
<0
><1
>
=== defined($l = <F>) reads a last line "0", and leaves $l undefined at the end
--- script
open(O, ">zero"); print O "x\n", "0"; close(O);
open(F, "zero"); while (defined($l = <F>)) { print "[$l]"; } print " $.\n";
print defined($l) ? "defined\n" : "undef\n";
open(F, "zero"); $n = 0; while (defined($line = <F>)) { $n++; last if $line eq "x\n"; } print "$n $line";
--- stdout
[x
][0] 2
undef
1 x
=== the assigned forms with another separator, NUL bytes, a long line, and eof between reads
--- script
open(O, ">data"); print O "a:b\0c:", "x" x 300, ":end"; close(O);
$/ = ":"; open(F, "data");
while ($l = <F>) { $s = $l; $s =~ s/\0/0/g; print length($l), " ", substr($s, 0, 4), eof(F) ? " last" : "", "\n"; }
--- stdout
2 a:
4 b0c:
301 xxxx
3 end last
=== $l = <> and defined($l = <>) go over the @ARGV files with $ARGV and $. (eof() looks past a file)
--- file a
1
22
--- file b
333
--- script
while ($l = <>) { chop($l); print "$ARGV $. $l\n"; }
@ARGV = ("b", "a");
while (defined($l = <>)) { chop($l); print "$ARGV $. $l", eof() ? " end" : "", "\n"; }
--- after
a b
--- stdout
a 1 1
a 2 22
b 3 333
b 1 333
a 2 1
a 3 22 end
=== a read into $l on a closed handle warns as any read does
--- args
-w
--- script
while ($l = <NOWHERE>) { print "never\n"; }
print defined($l) ? "defined\n" : "undef\n";
--- stdout
undef
--- stderr
Possible typo: "NOWHERE" at test.vk line 1.
Read on closed filehandle <NOWHERE> at test.vk line 1.
=== <$h> follows a changed $h between reads, and a name in another package
--- file one
1a
1b
1c
--- file two
2a
2b
--- script
open(A, "one"); open(B, "two");
$h = "A"; $n = 0;
while (<$h>) { print "$h $_"; $h = $h eq "A" ? "B" : "A"; }
package P;
open(G, "one"); $h = "G";
while (<$h>) { print "P $_"; last; }
package main;
$h = "P'G"; while (<$h>) { print "main $_"; }
$h = "G"; while (<$h>) { print "never\n"; } print "main G is another handle\n";
--- stdout
A 1a
B 2a
A 1b
B 2b
A 1c
P 1a
main 1b
main 1c
main G is another handle
=== <$h> after its entry is removed from the symbol table names a new, unopened handle
--- file in
x
y
--- script
open(F, "in"); $h = "F";
while (<$h>) { print "got $_"; delete $_main{"F"}; }
print "done\n";
--- stdout
got x
done
=== @a = <F> keeps every line whole: short, long, NUL bytes, a last line without newline
--- script
open(O, ">data"); print O "a\n", "b\0c\n", "x" x 200, "\n", "0"; close(O);
open(F, "data"); @a = <F>; print scalar(@a), " $.\n";
for (@a) { $s = $_; $s =~ s/\0/0/g; print length($_), " ", substr($s, 0, 3), "\n"; }
$a[0] .= "y" x 100; print length($a[0]), "\n";
$/ = "x"; open(F, "data"); @b = <F>; print scalar(@b), " ", length($b[0]), " ", length($b[$#b]), "\n";
--- stdout
4 4
2 a

4 b0c
201 xxx
1 0
102
201 7 2
=== the assigned read under until, into a local variable and into a foreach alias, and after a close
--- file z nonl
0
--- file ab
a
b
--- script
open(F, "z"); until ($l = <F>) { print "got [$l]\n"; last; }
sub f { local($l); while ($l = <F>) { print "in $l"; } }
open(F, "ab"); $l = "outer"; &f(); print "$l\n";
@x = ("p", "q"); open(F, "ab"); for $l (@x) { while ($l = <F>) { print "alias $l"; last; } }
print @x;
open(F, "ab"); while ($l = <F>) { print "once $l"; close(F); } print defined($l) ? "def\n" : "undef\n";
--- stdout
got [0]
in a
in b
outer
alias a
alias b
a
b
once a
undef
