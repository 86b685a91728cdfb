# A script's signal subroutines. Each script writes its process id to "ready" once its
# handlers are installed; a sender started before the run waits for that file and signals it.
=== a signal runs the named subroutine with the signal's name, then the script goes on
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -INT $(cat ready);
  while [ ! -s again ]; do sleep 0.05; done; kill -USR1 $(cat again) ) >/dev/null 2>&1 &
--- script
sub h { local($name) = @_; print "caught $name, ", scalar(@_), " argument\n"; $got++; }
$SIG{'INT'} = 'h';
$SIG{'USR1'} = "main'h";
$n = 0;
open(R, ">ready"); print R $$; close(R);
while ($got < 1 && $n < 300000000) { $n++; }
open(R, ">again"); print R $$; close(R);
while ($got < 2 && $n < 300000000) { $n++; }
print "back in the loop after $got\n";
--- stdout
caught INT, 1 argument
caught USR1, 1 argument
back in the loop after 2
=== a handler fires once: the next signal gets the default action
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -INT $(cat ready);
  while [ ! -s again ]; do sleep 0.05; done; kill -INT $(cat again) ) >/dev/null 2>&1 &
--- script
$| = 1;
sub h { print "caught $_[0]\n"; $got++; }
$SIG{'INT'} = 'h';
$n = 0;
open(R, ">ready"); print R $$; close(R);
while ($got < 1 && $n < 300000000) { $n++; }
open(R, ">again"); print R $$; close(R);
while ($n < 300000000) { $n++; }
print "not reached\n";
--- stdout
caught INT
--- status
130
=== a handler that installs itself again catches every signal
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -HUP $(cat ready);
  while [ ! -s again ]; do sleep 0.05; done; kill -HUP $(cat again) ) >/dev/null 2>&1 &
--- script
sub h { $SIG{'HUP'} = 'h'; $got++; }
$SIG{'HUP'} = 'h';
$n = 0;
open(R, ">ready"); print R $$; close(R);
while ($got < 1 && $n < 300000000) { $n++; }
open(R, ">again"); print R $$; close(R);
while ($got < 2 && $n < 300000000) { $n++; }
print "caught $got\n";
--- stdout
caught 2
=== a signal whose subroutine is not defined warns under -w and the script goes on
--- args
-w
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready); touch sent ) >/dev/null 2>&1 &
--- script
$SIG{'USR1'} = 'nosuch';
$n = 0;
open(R, ">ready"); print R $$; close(R);
while (!-e "sent" && $n < 300000000) { $n++; }
for ($i = 0; $i < 100000; $i++) { }
print "went on\n";
--- stdout
went on
--- stderr
SIGUSR1 handler "nosuch" not defined.
=== a die in a signal subroutine is caught by the eval it interrupts
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -TERM $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { die "stopped by $_[0]\n"; }
$SIG{'TERM'} = 'h';
$n = 0;
eval {
  open(R, ">ready"); print R $$; close(R);
  while ($n < 300000000) { $n++; }
};
print "eval: $@";
@list = (1, 2, 3);
print "still sound: @list\n";
--- stdout
eval: stopped by TERM
still sound: 1 2 3
=== a signal that ends the run removes the -e file kept open for DATA
--- env
TMP={dir}/tmpd
--- before
mkdir tmpd
( while [ ! -s ready ]; do sleep 0.05; done; kill -TERM $(cat ready) ) >/dev/null 2>&1 &
--- args
-e '$| = 1; $line = <DATA>; print "data: $line";' -e 'opendir(D, "tmpd"); print scalar(grep(!/^\./, readdir(D))), " file\n";' -e 'open(R, ">ready"); print R $$; close(R); $n = 0; while ($n < 300000000) { $n++; }' -e '__END__' -e 'kept'
--- stdout
data: kept
1 file
--- status
143
--- then
ls tmpd | wc -l
--- then-stdout
0
=== IGNORE lets a signal pass; DEFAULT gives it back its ending action
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -HUP $(cat ready); touch sent;
  while [ ! -s again ]; do sleep 0.05; done; kill -HUP $(cat again) ) >/dev/null 2>&1 &
--- script
$| = 1;
$SIG{'HUP'} = 'IGNORE';
$n = 0;
open(R, ">ready"); print R $$; close(R);
while (!-e "sent" && $n < 300000000) { $n++; }
for ($i = 0; $i < 100000; $i++) { }
print "ignored\n";
$SIG{'HUP'} = 'DEFAULT';
open(R, ">again"); print R $$; close(R);
while ($n < 300000000) { $n++; }
print "not reached\n";
--- stdout
ignored
--- status
129
=== a signal is taken in a loop of planned statements entered once
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -INT $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $got = 1; }
$SIG{'INT'} = 'h';
$n = 0; $got = 0;
open(R, ">ready"); print R $$; close(R);
while (1) { $n++; last if $got > 0; }
print $n > 0 ? "left the loop\n" : "no passes\n";
--- stdout
left the loop
=== a signal subroutine's `last LABEL` ends a loop of planned statements it names
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $got++; last LOOP; }
$SIG{'USR1'} = 'h';
$n = 0;
open(R, ">ready"); print R $$; close(R);
LOOP: while ($n < 2000000000) { $n++; }
print $n < 2000000000 ? "left early" : "ran to the end", ", $got\n";
--- stdout
left early, 1
=== a signal subroutine's loop control reaches an inner loop run within its outer loop's passes
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready); sleep 0.3; kill -USR2 $(cat ready); sleep 0.3; kill -HUP $(cat ready) ) >/dev/null 2>&1 &
--- script
sub leave { $got++; last; }
sub again { $got++; next; }
sub out { $got++; last OUTER; }
$SIG{'USR1'} = 'leave'; $SIG{'USR2'} = 'again'; $SIG{'HUP'} = 'out';
$o = 0; $got = 0;
open(R, ">ready"); print R $$; close(R);
while ($o < 4) {
    $o++;
    $k = 0;
    while (1) { $k++; last if $k > 2 + ($o > 3) * (1 - $got) * 1e15; }
}
print "$o $got\n";
$o = 0;
while ($o < 4) {
    $o++;
    $k = 0;
    while (1) { $k++; last if $k > 2 + ($o > 3) * (2 - $got) * 1e15; }
}
print "$o $got\n";
OUTER: while ($o < 1e15) {
    $o++;
    $k = 0;
    while (1) { $k++; last if $k > 2 + ($o > 3) * 1e15; }
}
print $o < 1e15 ? "left early" : "ran to the end", ", $got\n";
--- stdout
4 1
4 2
left early, 3
=== a signal subroutine that makes temporaries runs between the statements of a ring
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -INT $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $got = "x" . ("y" x 3); $len = length($got . $got . join(",", 1, 2)); }
$SIG{'INT'} = 'h';
$n = 0; $len = 0;
open(R, ">ready"); print R $$; close(R);
while (1) { $n++; last if $len > 0; }
print "$got $len\n";
--- stdout
xyyy 11
=== a signal subroutine's `last` ends a `while (1)` loop of planned statements
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub h { $got++; last; }
$SIG{'USR1'} = 'h';
$n = 0;
open(R, ">ready"); print R $$; close(R);
while (1) { $n++; }
print $n > 0 ? "left" : "no passes", ", $got\n";
--- stdout
left, 1
=== a signal subroutine's `last` ends the innermost of loops run within each other's passes
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub leave { $got++; last; }
$SIG{'USR1'} = 'leave';
$o = 0; $got = 0;
open(R, ">ready"); print R $$; close(R);
while ($o < 4) {
    $o++;
    $m = 0;
    while ($m < 3) {
        $m++;
        $k = 0;
        while (1) { $k++; last if $k > 2 + ($o > 3) * ($m == 2) * (1 - $got) * 1e15; }
    }
}
print "$o $m $got\n";
--- stdout
4 3 1
=== a signal subroutine's `redo` restarts the pass of an inner loop run within its outer loop
--- before
( while [ ! -s ready ]; do sleep 0.05; done; kill -USR1 $(cat ready) ) >/dev/null 2>&1 &
--- script
sub again { $got++; redo; }
$SIG{'USR1'} = 'again';
$o = 0; $got = 0; $passes = 0;
open(R, ">ready"); print R $$; close(R);
while ($o < 4) {
    $o++;
    $k = 0;
    while (1) { $passes++; $k++; last if $k > 2 + ($o > 3) * (1 - $got) * 1e15; }
}
print "$o $got ", ($k > 3 ? "ran on" : "short"), "\n";
--- stdout
4 1 ran on
