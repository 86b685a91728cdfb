# Loops and loop control: while, until, for, foreach, bare blocks, continue blocks, statement
# modifiers, last / next / redo with and without labels, goto, and their fatal errors.

=== while with next and last, and redo that skips the condition
--- script
$i = 0; $s = 0;
while ($i < 10) { $i++; next if $i == 3; last if $i > 7; $s += $i; }
print "$s\n";
$n = 0; $tries = 0;
while ($n < 3) { $n++; $tries++; if ($tries == 2) { redo; } print "$n "; }
print "$tries\n";
--- stdout
25
1 3 3
=== until, do-while, do-until and statement modifiers
--- script
$k = 0; until ($k >= 3) { $k++; } print "$k\n";
$i = 0; do { print $i; $i++; } while ($i < 3); print "\n";
do { print $i; $i--; } until $i <= 0; print "\n";
$j = 0; do { print "once"; } while ($j); print "\n";
$m = 0; $m++ while $m < 10; print "$m\n";
$m-- until $m <= -3; print "$m\n";
$never = 5; $never++ while $never < 0; print "$never\n";
--- stdout
3
012
321
once
10
-3
5
=== for loops and continue blocks run the step after next
--- script
for ($i = 0; $i < 5; $i++) { next if $i == 2; print $i; } print "\n";
$i = 0; while ($i < 5) { next if $i == 2; print $i; } continue { $i++; } print "\n";
for ($i = 0; ; $i++) { last if $i > 3; print $i; } print "\n";
--- stdout
0134
0134
0123
=== labels choose the loop that next and last act on
--- script
push(@a, 1, 2, 3);
OUTER: foreach $x (@a) {
    foreach $y (@a) {
        next OUTER if $y > $x;
        last OUTER if $x == 3;
        print "$x$y ";
    }
}
print "[$x]\n";
ROW: for ($r = 0; $r < 3; $r++) {
    COL: for ($c = 0; $c < 3; $c++) {
        next ROW if $c > $r;
        print "$r$c ";
    }
}
print "\n";
--- stdout
11 21 22 []
00 10 11 20 21 22 
=== redo with a label restarts the outer body
--- script
$done = 0;
LOOP: for ($i = 0; $i < 2; $i++) {
    for ($j = 0; $j < 2; $j++) {
        print "$i$j ";
        if (!$done && $j == 1) { $done = 1; redo LOOP; }
    }
}
print "\n";
--- stdout
00 01 00 01 10 11 
=== foreach aliases the elements and restores its variable
--- script
push(@a, 5, 6, 7);
$v = "keep";
foreach $v (@a) { $v *= 2; }
print join(",", @a), " $v\n";
foreach $v (@empty) { print "never\n"; }
print "$v\n";
foreach $v (@a) { last; }
print "$v\n";
foreach (@a) { $_++; }
print join(",", @a), "\n";
--- stdout
10,12,14 keep
keep
keep
11,13,15
=== an element shifted off while the loop variable is aliased to it stays alive
--- script
push(@q, "a", "b", "c");
foreach $e (@q) { $s = shift(@q); $t = "$e" . "-" . $s; print "$t "; }
print scalar(@q), "\n";
--- stdout
a-a c-b 1
=== last and next leave a bare block, labelled or not
--- script
{ print "a"; last; print "b"; } print "c\n";
{ print "d"; next; print "e"; } print "f\n";
push(@a, 1, 2);
BLK: { foreach $x (@a) { last BLK if $x == 2; print "x$x "; } print "not reached"; }
print "out\n";
--- stdout
ac
df
x1 out
=== the value of a do block
--- script
$x = do { 1; 2; };
$y = do { if ($x) { } };
$z = do { $q = 7; $q + 1; };
print "$x $y $z\n";
--- stdout
2 1 8
=== goto restarts the program and runs on from the label
--- script
$n = 0;
print "start $n\n";
$n++;
goto SKIP if $n < 3;
print "not after the goto\n";
SKIP: print "at skip $n\n";
--- stdout
start 0
at skip 1
=== goto finds labels in elsif and else blocks
--- script
$pass = 0;
if ($pass) { print "if\n"; }
elsif ($pass > 5) { INNER: print "inner $pass\n"; }
else { print "else\n"; ELSE: print "in else $pass\n"; }
$pass++;
goto INNER if $pass == 1;
goto ELSE if $pass == 2;
print "done $pass\n";
--- stdout
else
in else 0
inner 1
in else 2
done 3
=== goto into a loop body continues the loop
--- script
$i = 0;
$i++;
goto IN if $i == 1;
while ($i < 4) { print "top $i\n"; IN: print "in $i\n"; $i++; }
print "after $i\n";
--- stdout
in 1
top 2
in 2
top 3
in 3
after 4
=== goto to a label that does not exist
--- script
$x = 1;
goto NOWHERE;
print "not reached\n";
--- stderr
Can't find label "NOWHERE"--aborting at test.vk line 2.
--- status
255
=== last with a label that no loop has
--- script
push(@a, 1);
foreach $x (@a) { last FOO; }
--- stderr
Bad label: FOO at test.vk line 2.
--- status
255
=== loop control outside any loop
--- script
$x = 1;
next;
--- stderr
Bad label: <null> at test.vk line 2.
--- status
255
=== a loop over lines stops at a last line "0" without a newline
--- script
while (<STDIN>) { print "got: $_"; }
print "\nend\n";
--- stdin nonl
a
0
b
0
--- stdout
got: a
got: 0
got: b

end
=== last inside a loop over lines
--- script
while (<STDIN>) { last if $_ eq "stop\n"; print; }
print "rest: ", scalar(<STDIN>);
--- stdin
one
two
stop
three
--- stdout
one
two
rest: three
=== the last statement of a block needs no semicolon
--- script
sub twice { return $_[0] * 2 }
sub three { (1, 2, 3) }
@sorted = sort { $b <=> $a } (3, 1, 2);
print &twice(4), " @sorted ", scalar(@x = &three()), "\n";
if (1) { print "then\n" } else { print "else\n" }
$v = do { 10 } / 5;
{ print "$v\n" }
$h{'k'} = 1; { print "key $h{'k'}\n" }
--- stdout
8 3 2 1 3
then
2
key 1
=== every run of a do block in a statement loop undoes its locals
--- script
$x = "out"; $n = 0;
do { local($x) = "in$n"; print "$x "; $n++; } while ($n < 3);
print "$x\n";
$n = 0;
do { local($x) = $n; $n++; } until $n >= 20000;
print "$n $x\n";
sub v { do { local($y) = 4; $y + 1; } until 1; }
$r = &v;
print "$r\n";
--- stdout
in0 in1 in2 out
20000 out
1
=== a step statement before last runs as a pre-step: last carries the stepped variable
--- script
$n = 7; $v = do { while (1) { $n++; last; } }; print "$v\n";
$n = 7; $v = do { while (1) { $n--; last; } }; print "$v\n";
$n = "a7"; $v = do { { $n++; last; } }; print "$v\n";
$n = 7; $v = do { while (1) { $x = $n++; last; } }; print "$v $n\n";
$n = 7; @v = do { while (1) { $n++; last; } }; print scalar(@v), " $n\n";
--- stdout
8
6
a8
7 8
0 8
=== an inner loop of planned statements runs within its outer loop's passes
--- script
$i = 0; $sum = 0; $skipped = 0;
while ($i < 50) {
    $i++;
    next if $i % 5 == 0;
    $k = 0;
    while (1) {
        $k++;
        next if $k == 2;
        last if $k > 2;
    }
    $sum += $k + $i % 3;
}
print "$i $sum\n";
$o = 0; $t = 0; $never = 0;
while ($o < 6) {
    $o++;
    $k = 0;
    while ($k < $o) { $k++; $t += $k; }
    while ($never > 0) { $never++; }
    $j = 0;
    while ($j < 2) {
        $j++;
        $m = 0;
        while ($m < 3) { $m++; $t += 100; }
    }
}
print "$o $t $never $k $j $m\n";
--- stdout
50 160
6 3656 0 6 2 3
=== the value of an inner loop run within its outer loop is its last's value
--- script
sub f {
    $o = 0;
    while ($o < 4) {
        $o++;
        $k = 0;
        while (1) { $k++; last if $k > $o; }
    }
}
sub g {
    $o = 0; $r = 0;
    while ($o < 4) {
        $o++;
        $k = 0;
        while ($k < 2) { $k++; }
        $r = $o;
        last if $o > 2;
    }
}
$a = &f(); $b = &g();
print "[$a] [$b] $o $k\n";
--- stdout
[] [1] 3 2
=== == on a text in an inner loop run within its outer loop warns under -w
--- args
-w
--- script
$o = 0; $s = "abc";
while ($o < 3) {
    $o++;
    $k = 0;
    while (1) { $k++; last if $s == 0; }
}
print "$o $k\n";
--- stdout
3 1
--- stderr
Possible use of == on string value at test.vk line 5.
