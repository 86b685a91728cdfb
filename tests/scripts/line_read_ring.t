# A line-read loop whose body is a row of simple statements runs as a ring that reads the line
# and then runs the statements; it keeps $., eof, the @ARGV files, loop control, signals, -n and
# labels as the general way of running a loop does.

=== two files through <>: $. goes on, $ARGV names the second, a last line without newline
--- file a
one
two
--- file b nonl
three
four
five
--- script
while (<>) { $n++; $b += length($_); $l = $.; }
print "$n $b $l $ARGV\n";
--- after
a b
--- stdout
5 23 5 b
=== next and last in the body; the handle goes on after the last, and eof sees its end
--- file f
a
b
c
d
e
--- script
open(F, "f");
while (<F>) { $seen++; next if $. == 2; $kept++; last if $. == 4; }
print "$seen $kept $. ", eof(F) ? "eof" : "more", "\n";
$_ = <F>; print "rest $_";
print eof(F) ? "eof\n" : "more\n";
--- stdout
4 3 4 more
rest e
eof
=== an empty file, a last line "0" without newline, and the assigned forms
--- file empty
--- file zero nonl
1
0
--- file g
ab
cde
--- script
open(F, "empty"); while (<F>) { $n++; } print "[$n] ", eof(F) ? "eof" : "more", "\n";
open(F, "zero"); while (<F>) { $z++; $c += length($_); } print "$z $c\n";
open(F, "g"); while ($l = <F>) { $a++; $al += length($l); } print "$a $al\n";
open(F, "g"); while (defined($l = <F>)) { $d++; $dl += length($l); } print "$d $dl ", defined($l) ? "defined" : "undef", "\n";
$h = "F"; open(F, "g"); while (<$h>) { $i++; $il += length($_); } print "$i $il\n";
--- stdout
[] eof
1 2
2 7
2 7 undef
2 7
=== the loop's label, a labelled loop around it, and the value the loop leaves in a sub
--- file f
x
yy
--- script
OUTER: foreach $name ('f', 'f') {
  open(F, $name);
  LINE: while (<F>) { $n++; $b += length($_); }
  $all .= "$n:$b ";
  next OUTER if $n == 2;
  $all .= "second";
}
print "$all\n";
sub count { open(F, "f"); while (<F>) { $k++; } }
$v = &count;
print "$k ", defined($v) ? "defined" : "undef", "\n";
--- stdout
2:5 4:10 second
2 undef
=== -n runs the script as the body of such a loop; an error in it names the input line
--- args
-n
--- script
$c++; $r = 1 / ($c - 3);
--- stdin
x
y
z
w
--- stderr
Illegal division by zero at test.vk line 1, <> line 3.
--- status
255
=== a signal arriving while the loop reads runs its subroutine between statements
--- requires mkfifo
--- before
mkfifo lines
( yes > lines ) >/dev/null 2>&1 &
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $got++; }
$SIG{'USR1'} = 'h';
open(F, "lines");
open(R, ">ready"); print R $$; close(R);
while (<F>) { $n++; last if $got == 1; }
print "caught after ", ($n > 0 ? "some" : "no"), " lines, $got\n";
--- stdout
caught after some lines, 1
=== a signal subroutine's `last LABEL` ends the reading loop it names after that loop's next read
--- requires mkfifo
--- before
mkfifo lines
( yes > lines ) >/dev/null 2>&1 &
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $got++; last LINE; }
$SIG{'USR1'} = 'h';
open(F, "lines");
open(R, ">ready"); print R $$; close(R);
LINE: while (<F>) { $n++; $b += length($_); }
print "left after ", ($n > 0 && $b == 2 * $n ? "whole" : "broken"), " lines, $got\n";
--- stdout
left after whole lines, 1
=== a reading loop without a body reads every line of every file, and a label's last ends it
--- file a
one
two
--- file b nonl
three
--- requires mkfifo
--- before
mkfifo lines
( yes > lines ) >/dev/null 2>&1 &
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
@ARGV = ('a', 'b');
while (<>) {}
print "$. $ARGV [$_]\n";
open(F, "a"); while (<F>) {} print "$. ", eof(F) ? "eof" : "more", "\n";
sub h { $got++; last LINE; }
$SIG{'USR1'} = 'h';
open(F, "lines");
open(R, ">ready"); print R $$; close(R);
LINE: while (<F>) {}
print "left with $_";
--- stdout
3 b []
2 eof
left with y
=== $/ changed inside the loop: the next read takes the new separator, an undefined one the rest
--- file f
a1
b22
c333
d4444
--- script
open(F, "f");
while (<F>) { $n++; $b += length($_); $/ = "3"; }
print "$n $b\n";
$/ = "\n";
open(F, "f");
while (<F>) { $n2++; $l = $_; $/ = undef; }
print "$n2 $l";
--- stdout
5 18
2 b22
c333
d4444
=== local($/) and local($_) come back after the loop; a foreach's $_ takes the lines, then is empty
--- file f
a1
b22
c333
d4444
--- script
open(F, "f");
{ local($/) = "b"; while (<F>) { $n++; $l = $_; } }
print "$n [$l] [$/]\n";
$_ = "keep\n";
open(F, "f");
{ local($_); while (<F>) { $m++; $b += length($_); } }
print "$m $b $_";
@a = ("p", "q");
open(F, "f");
for (@a) { while (<F>) { $k++; $l = $_; last if $. == 2; } }
print "$k [$a[0]] [$a[1]] $l";
--- stdout
2 [22
c333
d4444
] [
]
4 18 keep
4 [b22
] [] d4444
=== a signal arriving while a counting loop runs its row of statements ends the loop at its test
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $go = 0; }
$SIG{'USR1'} = 'h';
$go = 1;
open(R, ">ready"); print R $$; close(R);
while ($go) { $n++; $m++; $k = $n; }
print $n > 0 && $n == $m && $k == $n ? "stopped after whole rows\n" : "torn $n $m $k\n";
--- stdout
stopped after whole rows
=== the body assigns the line's variable or the variable naming the handle: the next read sees it
--- file f
a
bb
ccc
--- file g
gg1
gg2
--- script
open(F, "f"); while (<F>) { $n++; $b += length($_); $_ = "a text much longer than one block of the reader, so its buffer grows beyond it"; }
print "$n $b\n";
open(F, "f"); while ($l = <F>) { $m++; $c += length($l); $l = 7; }
print "$m $c $l\n";
open(F, "f"); open(G, "g"); $h = "F";
while (<$h>) { $k++; $s += length($_); $h = "G"; }
print "$k $s $. ", eof(F) ? "eof" : "more", "\n";
--- stdout
3 9
3 9 
3 10 2 more
=== lines longer than one block, than two blocks and than the stream's buffer, read in a ring
--- script
open(W, ">long");
print W "x" x 63, "\n", "y" x 64, "\n", "z" x 130, "\n", "w" x 20000, "w" x 20000, "\n", "v" x 200, "\n", "end";
close(W);
open(F, "long");
while (<F>) { $n++; $b += length($_); $e = $.; }
print "$n $b $e\n";
open(F, "long");
while (defined($l = <F>)) { $m++; $c += length($l); }
print "$m $c [$l]\n";
--- stdout
6 40465 6
6 40465 []
=== a signal subroutine reopening the handle: the loop goes on reading the new file
--- requires mkfifo
--- file b
last1
last2
--- before
mkfifo lines
( yes > lines ) >/dev/null 2>&1 &
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { open(F, "b"); $got++; }
$SIG{'USR1'} = 'h';
open(F, "lines");
open(R, ">ready"); print R $$; close(R);
while (<F>) { $n++; $l = $_; }
print "$got $. $l";
--- stdout
1 2 last2
=== a body adding lengths: of the line, of another variable, of the line twice and of a special variable
--- file f
a
bb
ccc
--- script
$x = "abcd";
open(F, "f"); while (<F>) { $n++; $b += length($x); $c += length($_); $d += length($_); $e += length($.); }
print "$n $b $c $d $e\n";
open(F, "f"); while ($l = <F>) { $m += length($l); $p = $l; } print "$m $p";
--- stdout
3 12 9 9 3
9 ccc
=== a signal subroutine giving the line's variable a number: the body's length takes the number's text
--- requires mkfifo
--- file b
last1
last2
--- before
mkfifo lines
( yes > lines ) >/dev/null 2>&1 &
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { open(F, "b"); $_ = 12345; $got++; }
$SIG{'USR1'} = 'h';
open(F, "lines");
open(R, ">ready"); print R $$; close(R);
while (<F>) { $n++; $b += length($_); }
$extra = $b - 2 * $n;
print "$got ", ($extra == 8 || $extra == 11 ? "counted" : "wrong $extra"), "\n";
--- stdout
1 counted
=== lines of every length up to 150 bytes, across many buffers, in each form of the loop
--- script
open(W, ">lines");
for ($i = 0; $i < 2000; $i++) { print W "x" x ($i % 150), "\n"; }
close(W);
open(F, "lines"); while (<F>) { $n++; $b += length($_); } print "$n $b $.\n";
open(F, "lines"); while ($l = <F>) { $m++; $c += length($l); } print "$m $c $.\n";
open(F, "lines"); $h = "F"; while (<$h>) { $k++; $d += length($_); } print "$k $d $.\n";
foreach $pass (1, 2) { open(F, "lines"); while (<F>) { $j++; $e += length($_); } }
print "$j $e $.\n";
--- stdout
2000 148500 2000
2000 148500 2000
2000 148500 2000
4000 297000 2000
=== the line read into the variable naming the handle names the handle of the next read
--- file f
x
more
--- file g
g1
g2
--- script
$g = "x\n"; open($g, "g"); open(F, "f"); $h = "F";
while ($h = <$h>) { $n++; $b += length($h); }
print "$n $b\n";
--- stdout
2 5
