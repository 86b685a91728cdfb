# The statements a subroutine starts and ends with, run by their direct routines:
# `local(scalars) = @_`, a plain `return LIST` and a guarded `return LIST if ...`, each run
# several times (the first run of a command decides how later runs go).

=== local(scalars) = @_ as a statement: its count, and the locals back on return, die and last
--- script
sub count { local($a, $b) = @_; }
$a = "A"; $b = "B";
for $i (1 .. 3) { $n = &count($i, $i, $i); print "$n$a$b "; } print "\n";
sub args { local($a, $b) = @_; return "[$a|$b]"; }
for $i (1 .. 3) { print &args($i), &args(), &args(1, 2, 3); } print " $a $b\n";
sub dies { local($a) = @_; die "no $a\n"; }
for $i (1, 2) { eval { &dies("x$i"); }; print "$@$a\n"; }
sub leave { local($a) = @_; last; }
for $i (1, 2) { &leave("L"); print "not reached\n"; } print "$a after last\n";
--- stdout
3AB 3AB 3AB 
[1|][|][1|2][2|][|][1|2][3|][|][1|2] A B
no x1
A
no x2
A
A after last
=== a localized argument is an alias until the local, then a copy
--- script
sub bump { local($v) = @_; $v += 1; $_[0] .= "!"; return $v; }
$x = 5; for $i (1 .. 3) { print &bump($x), " $x\n"; }
sub one { local($v) = @_; }
$v = "V"; for $i (1, 2) { $c = &one(); $d = &one(5, 6); print "$c $d $v\n"; }
sub own { local($v) = @_; return $v; }
for $i (1, 2) { print &own($v), &own(), "|\n"; }
--- stdout
6 5!
6 5!!
6 5!!!
0 2 V
0 2 V
V|
V|
=== a guarded return in both contexts, with unless, and the statements after it
--- script
sub pick { local($n) = @_; return ($n, $n) if $n < 2; return "big" unless $n < 10; return $n * 2 if $n > 5; "mid"; }
for $round (1, 2) { for $i (0, 1, 5, 7, 20) { @l = &pick($i); $s = &pick($i); print scalar(@l), ":$s "; } print "\n"; }
--- stdout
2:0 2:1 1:mid 1:14 1:big 
2:0 2:1 1:mid 1:14 1:big 
=== a plain return inside loops, blocks and an if of the subroutine
--- script
sub first_big { local($limit) = @_; for $v (3, 8, 12) { if ($v > $limit) { return $v; } } return -1; }
for $i (1, 2) { print &first_big(5), " ", &first_big(10), " ", &first_big(20), "\n"; }
sub loop_ret { local($n) = @_; while (1) { $n++; return $n if $n > 3; } }
print &loop_ret(0), " ", &loop_ret(7), " ", &loop_ret(1), "\n";
sub in_block { local($n) = @_; { local($n) = $n + 1; return $n; } }
$n = "N"; print &in_block(1), &in_block(2), " $n\n";
--- stdout
8 12 -1
8 12 -1
4 8 4
23 N
=== wantarray and caller after a planned local statement
--- script
sub ctx { local($x) = @_; return wantarray ? "list $x" : "scalar $x"; }
for $i (1, 2) { @l = &ctx($i); $s = &ctx($i); print "$l[0], $s\n"; }
sub who { local($x) = @_; @c = caller; return "$c[0] $c[2] $x"; }
for $i (1, 2) { print &who($i), "\n"; }
--- stdout
list 1, scalar 1
list 2, scalar 2
main 4 1
main 4 2
=== a return outside any subroutine is fatal, plain or guarded
--- script
$x = 1;
return $x if $x > 2;
print "passed\n";
return $x;
--- stdout
passed
--- stderr
Can't return outside a subroutine at test.vk line 4.
--- status
255
=== named calls as operands of numeric operators and of a scalar assignment
--- script
sub two { return (5, 2); }
sub none { return (); }
sub args { return scalar(@_); }
sub outer { return &args + &args(7) * 10; }
for $i (1, 2) { $x = &two + &two(9) * 3; $y = &none + 1; print "$x $y ", &outer(1, 2, 3), "\n"; }
sub down { local($n) = @_; return $n <= 0 ? 0 : 1 + &down($n - 1); }
$d = &down(120); print "$d\n";
$s = &two; print "$s\n";
--- stdout
8 1 13
8 1 13
120
2
=== a deep recursion through an operand warns at depth 100, and an endless one stops
--- args
-w
--- script
sub down { local($n) = @_; return 0 if $n <= 0; return 1 + &down($n - 1); }
print &down(150), "\n";
sub forever { return 1 + &forever(1); }
&forever;
--- stdout
150
--- stderr
Deep recursion on subroutine "down" at test.vk line 1.
Deep recursion on subroutine "forever" at test.vk line 3.
Recursion too deep in subroutine "forever" at test.vk line 3.
--- status
255
=== an undefined subroutine called as an operand
--- script
$x = 1;
$y = $x + &nosuch(1);
--- stderr
Undefined subroutine "main'nosuch" called at test.vk line 2.
--- status
255
=== an argument computed by arithmetic alone: its value, a write to it, and its errors
--- script
sub id { return $_[0]; }
sub set { $_[0] = 9; return $_[0]; }
sub pair { return "$_[0],$_[1]"; }
$n = 1;
for $i (1, 2) { print &id(7 % 3), " ", &id($n * 2 + 1), " ", &id(length($n) - 3), " ", &set($n + 1), " $n ", &pair($n + 1, $n - 1), "\n"; }
sub app { $_[0] .= "!"; return $_[0]; }
for $i (1, 2) { print &app("x" . $i), &app($i * 10), &app("c"), &app(), "\n"; }
"a5" =~ /(\d)/; print &id($1 + 1), &id($1 - "2"), &id($n - 1), "\n";
print &id($n / 0), "\n";
--- stdout
1 3 -2 9 1 2,0
1 3 -2 9 1 2,0
x1!10!c!!
x2!20!c!!
630
--- stderr
Illegal division by zero at test.vk line 9.
--- status
255
=== a call's value read at once by an operator or an assignment: locals, text, undefined values
--- args
-w
--- script
sub loc { local($v) = @_; return $v; }
sub txt { local($t) = @_; return $t . "!"; }
sub none { local($u); return $u; }
$v = 100;
for $i (1 .. 3) {
  $a = &loc($i * 2); $b = &txt("t$i"); $c = &loc($i) + &loc(10) * 2; $d = &none;
  print "$a $b $c $v ", defined($d) ? "defined" : "undefined", "\n";
}
$e = &none + 1; print "$e\n";
$f = &txt("x") . &txt("y"); print "$f\n";
--- stdout
2 t1! 21 100 undefined
4 t2! 22 100 undefined
6 t3! 23 100 undefined
1
x!y!
--- stderr
Use of uninitialized variable at test.vk line 9.
=== a return from inside blocks and loops gives a call read at once its value before the locals go
--- script
sub max { local($a, $b) = @_; if ($a > $b) { return $a; } return $b; }
sub find { local($want, @list) = @_; for $x (@list) { return "at $x" if $x == $want; } return "no $want"; }
sub inner { local($v) = @_; while (1) { local($w) = $v * 3; return $w if $w > 3; last; } return -$v; }
$a = "A"; $x = "X"; $v = "V"; $w = "W";
for $i (1 .. 3) {
  $m = &max($i, 2) + &max(5, $i) * 10; $f = &find($i, 3, 2, 1); $n = &find(9, 1);
  $e = &inner($i) + 1;
  print "$m $f $n $e $a $x $v $w\n";
}
--- stdout
52 at 1 no 9 0 A X V W
52 at 2 no 9 7 A X V W
53 at 3 no 9 10 A X V W
=== a return of a numeric operator on calls and variables gives its number to a call read at once
--- args
-w
--- script
sub lt { local($a, $b) = @_; return $a < $b; }
sub eq { local($a) = @_; return $a == 2; }
sub sum { local($x) = @_; return $x + &lt($x, 2) * 10 + &eq($x) * 100; }
sub half { local($x) = @_; return $x / 2; }
for $i (1 .. 3) { $s = &sum($i); $h = &half($i) + 0; print "$s $h ", &sum($i) . "", "\n"; }
sub zero { local($x) = @_; return 1 / $x; }
print &zero(4) + &zero(0), "\n";
--- stdout
11 0.5 11
102 1 102
3 1.5 3
--- stderr
Illegal division by zero at test.vk line 6.
--- status
255
