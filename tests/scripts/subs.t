# Subroutine calls: @_ aliasing the arguments, return from any depth, local restored on every
# way out, recursion with its warning and its limit, &name with and without arguments,
# do SUBNAME, caller, defined and undef of subroutines, and signal subroutines.

=== @_ aliases the caller's variables and elements
--- script
sub inc { $_[0]++; }
$x = 5; &inc($x); print "$x\n";
@a = (1, 2, 3);
sub double { for $i (0 .. $#_) { $_[$i] *= 2; } }
&double(@a); print "@a\n";
sub swap { local($t) = $_[0]; $_[0] = $_[1]; $_[1] = $t; }
$p = "left"; $q = "right"; &swap($p, $q); print "$p $q\n";
--- stdout
6
2 4 6
right left
=== a constant argument is a copy: writing it changes nothing for later runs
--- script
sub f { $_[0] = "x"; $_[0]; }
for $i (1, 2) { print &f("a"), &f(7), "\n"; }
sub g { print "[$_[0]]"; $_[0] = "changed"; }
for $i (1, 2, 3) { &g("same"); } print "\n";
sub h { $_[0] .= "+"; $_[1] .= "+"; } &h(1, "b");
print "done\n";
--- stdout
xx
xx
[same][same][same]
done
=== &name without arguments shares the caller's @_; &name() gives an empty one
--- script
sub count { print scalar(@_), ":@_\n"; }
sub outer { &count; &count(); &count(9); do count(); do count(8, 7); }
&outer(1, 2, 3);
--- stdout
3:1 2 3
0:
1:9
0:
2:8 7
=== the value of a call: the last statement or return, in the call's context
--- script
sub last_value { 1; 2; "three"; }
print &last_value, "\n";
sub list { return (4, 5, 6); }
@l = &list; print scalar(@l), " @l\n";
$s = &list; print "$s\n";
sub ctx { return wantarray ? "list" : "scalar"; }
@w = &ctx; $w = &ctx; print "$w[0] $w\n";
print &ctx, "\n";
sub nothing { return (); }
@n = &nothing; print scalar(@n), "\n";
sub early { local($n) = @_; if ($n > 1) { for $i (1 .. 3) { return "deep $i" if $i == 2; } } "end"; }
print &early(5), " ", &early(0), "\n";
print join(",", &list, &list), "\n";
--- stdout
three
3 4 5 6
6
list scalar
list
0
deep 2 end
4,5,6,4,5,6
=== local is restored on return, last, next and the end of a block
--- script
$x = "global";
sub show { print "$x\n"; }
sub with_return { local($x) = "in sub"; &show; return 1; }
&with_return; &show;
for $i (1, 2) { local($x) = "loop $i"; &show; next if $i == 1; last; }
&show;
{ local($x) = "block"; &show; }
&show;
sub nested { local($x) = "outer"; { local($x) = "inner"; return 2; } }
&nested; &show;
--- stdout
in sub
global
loop 1
loop 2
global
block
global
global
=== local of arrays, hashes and several variables at once
--- script
@a = (1, 2); %h = ("k", "v"); $s = "s";
sub f { local(@a, %h, $s) = (7, 8, 9); @k = keys %h; print scalar(@a), " ", scalar(@k), " ", defined($s) ? 1 : 0, "\n"; }
&f;
print "@a $h{'k'} $s\n";
sub g { local($s, @a) = ("new", 3, 4); print "$s @a\n"; }
&g; print "$s @a\n";
sub empty { local($s); local(@a); print defined($s) ? "def" : "undef", " ", scalar(@a), "\n"; }
&empty; print "$s @a\n";
--- stdout
3 0 0
1 2 v s
new 3 4
s 1 2
undef 0
s 1 2
=== local of a whole symbol gives a fresh one and puts the old one back
--- script
$foo = 1; @foo = (3, 4); $bar = 5;
sub fresh { local(*foo); $foo = 2; @foo = (9); print "in $foo @foo\n"; }
&fresh; print "out $foo @foo\n";
sub alias { local(*foo) = *bar; print "alias $foo\n"; $foo = 6; }
&alias; print "after $foo $bar\n";
--- stdout
in 2 9
out 1 3 4
alias 5
after 1 6
=== last in a subroutine without return leaves the caller's loop
--- script
sub stop { last; }
for $i (1 .. 3) { print "i$i\n"; &stop; print "not reached\n"; }
print "loop done\n";
sub inner_loop { for $j (1 .. 3) { last; } return 7; }
print &inner_loop, "\n";
--- stdout
i1
loop done
7
=== recursion: a factorial and a walk over a tree of arrays
--- script
sub fact { local($n) = @_; return 1 if $n <= 1; return $n * &fact($n - 1); }
print &fact(10), "\n";
sub fib { local($n) = @_; $n < 2 ? $n : &fib($n - 1) + &fib($n - 2); }
print &fib(15), "\n";
@root = ("a", "kids1", "kids2");
@kids1 = ("b", "kids3");
@kids2 = ("c");
@kids3 = ("d");
sub walk {
  local($name, $depth) = @_;
  local(@node) = &eval_node($name);
  print "  " x $depth, $node[0], "\n";
  local($i);
  for ($i = 1; $i <= $#node; $i++) { &walk($node[$i], $depth + 1); }
}
sub eval_node { local($which) = @_; return @root if $which eq "root"; return @kids1 if $which eq "kids1";
  return @kids2 if $which eq "kids2"; return @kids3; }
&walk("root", 0);
--- stdout
3628800
610
a
  b
    d
  c
=== a recursion that reaches depth 100 warns each time it gets there
--- args
-w
--- script
sub down { local($n) = @_; &down($n - 1) if $n > 1; }
&down(150);
&down(99);
&down(100);
print "done\n";
--- stdout
done
--- stderr
Deep recursion on subroutine "down" at test.vk line 1.
Deep recursion on subroutine "down" at test.vk line 1.
=== unbounded recursion ends with a fatal error
--- script
sub forever { &forever(1); }
&forever;
--- stderr
Recursion too deep in subroutine "forever" at test.vk line 1.
--- status
255
=== undefined subroutines
--- script
&nosuch(1);
--- stderr
Undefined subroutine "main'nosuch" called at test.vk line 1.
--- status
255
=== calling through a variable that holds the name
--- script
sub hello { print "hello @_\n"; }
$name = "hello"; &$name(1, 2); do $name(3);
--- stdout
hello 1 2
hello 3
=== calling through a variable whose name has no subroutine
--- script
$none = "missing";
&$none;
--- stderr
Undefined subroutine "main'missing" called at test.vk line 2.
--- status
255
=== caller in both forms
--- script
sub where { @c = caller; print "$c[0] $c[2] ", scalar(@c), "\n"; $p = caller; print "$p\n"; }
&where;
package other;
sub full { @c = caller(0); print join(",", @c), "\n"; @d = caller(1); print scalar(@d), "\n"; }
&full(1);
package main;
sub two { &other'full; }
&two("x");
sub deep { @c = caller(5); print scalar(@c), "\n"; } &deep;
--- stdout
main 2 3
main
other,test.vk,5,other'full,1,0
0
main,test.vk,7,other'full,0,0
6
0
=== caller outside any subroutine is fatal
--- script
@c = caller;
--- stderr
There is no caller at test.vk line 1.
--- status
255
=== defined and undef of subroutines
--- script
sub there { 1; }
print defined(&there) ? 1 : 0, defined(&absent) ? 1 : 0, "\n";
undef &there;
print defined(&there) ? 1 : 0, "\n";
--- stdout
10
0
=== a subroutine removed by undef can no longer be called
--- script
sub there { 1; }
undef &there;
&there;
--- stderr
Undefined subroutine "main'there" called at test.vk line 3.
--- status
255
=== undef of a running subroutine is fatal
--- script
sub busy { undef &busy; }
&busy;
--- stderr
Can't undef active subroutine at test.vk line 1.
--- status
255
=== a signal subroutine gets the signal's name and leaves the state as it was
--- script
sub handler { local($name) = @_; print STDERR "got $name ", scalar(@_), "\n"; $seen = 1; }
$SIG{"ABRT"} = "handler";
dump;
--- stderr
abnormal program termination
got ABRT 1
--- status
3
=== local, @_ and the call depth are restored when a die inside a call is caught
--- script
$x = "global";
sub dies { local($x) = "inner"; die "oops\n"; }
eval { &dies(1); }; print "[$@] $x\n";
sub deep { local($x) = "d$_[0]"; if ($_[0] > 3) { die "at $x\n"; } &deep($_[0] + 1); }
eval { &deep(1); }; print "[$@] $x\n";
sub lst { local(@l) = (1, 2); local(%h) = ("k", 2); die "x\n"; }
@l = (9); %h = ("k", 1); eval { &lst; }; print "@l $h{'k'}\n";
sub args { print "@_\n"; }
sub outer { eval { &dies(5); }; &args; }
&outer("mine");
sub recursion { local($n) = @_; die "deep\n" if $n == 150; &recursion($n + 1); }
eval { &recursion(1); }; eval { &recursion(1); }; print "no warning twice: $@";
eval { &nosuch; }; print $@;
sub forever { &forever; } eval { &forever; }; print $@; print "still running\n";
--- stdout
[oops
] global
[at d4
] global
9 1
mine
no warning twice: deep
Undefined subroutine "main'nosuch" called at test.vk line 13.
Recursion too deep in subroutine "forever" at test.vk line 14.
still running
=== a subroutine redefined while it runs finishes its old body; later calls get the new one
--- script
sub redefine { eval 'sub redefine { "new"; }'; "old"; }
print &redefine, " ", &redefine, "\n";
sub self { local($n) = @_; eval 'sub self { "replaced"; }' if $n == 2; return "level $n" if $n >= 3; &self($n + 1) . " $n"; }
print &self(1), "\n";
print &self(1), "\n";
--- stdout
old new
replaced 2 1
replaced
=== under -d every call runs the debugger's hook, which calls the real subroutine
--- args
-d
--- file veskdb.vk
package DB;
sub DB { }
sub sub { print STDERR "enter $sub (@_)\n"; &$sub; }
1;
--- script
sub f { print "f @_\n"; @c = caller(0); print "caller: @c[0, 3, 4]\n"; 5; }
$r = &f(1, 2);
print "$r\n";
--- stdout
f 1 2
caller: main main'f 1
5
--- stderr
enter main'f (1 2)
=== under -d without a hook subroutine a call is fatal (the search that found the library leaves no error number)
--- args
-d
--- file veskdb.vk
package DB;
sub DB { }
1;
--- script
sub f { 1; }
&f;
--- stderr
No DBsub routine at test.vk line 2.
--- status
255
=== @_ grows and shrinks like any array while its elements stay aliases
--- script
sub grow { shift; push(@_, 1, 2, 3); print "@_\n"; }
&grow(9, 8); &grow(7);
sub far { $_[3] = "x"; print scalar(@_), " $_[0] $_[3]\n"; $_[0] = "changed"; }
$v = "orig"; &far($v); print "$v\n";
sub assign { @_ = (1, 2); print "@_\n"; }
@a = (5); &assign(@a); print "@a\n";
--- stdout
8 1 2 3
1 2 3
4 orig x
changed
1 2
5
=== unshift, split and splice on @_
--- script
sub front { unshift(@_, "u"); print "@_\n"; $n = split(/,/, "a,b,c"); print "$n @_\n"; }
&front(1);
--- stdout
u 1
3 a b c
=== splice on @_, and @_ after undef
--- script
sub middle { splice(@_, 1, 0, "in"); print "@_\n"; $_[0] = 7; }
$q = 1; &middle($q, 2); print "$q\n";
sub cleared { undef @_; push(@_, 3); print "@_\n"; }
&cleared(1);
--- stdout
1 in 2
7
3
=== an argument stays while the call runs even when its array lets it go
--- script
sub cleared { @a = (); print "$_[0]\n"; $_[0] = "w"; print "$_[0]\n"; }
@a = ("v"); &cleared(@a); print scalar(@a), "\n";
sub shifted { shift(@a); &other; print "$_[0]\n"; }
sub other { $t = "tmp" . 1; }
@a = ("first", "second"); &shifted(@a);
sub undone { undef @a; print "$_[1]\n"; }
@a = (1, 2); &undone(@a);
sub spliced { splice(@a, 0, 2); print "@_\n"; }
@a = (1, 2, 3); &spliced(@a);
sub nested { @a = (); &inner; } sub inner { print "$_[0]\n"; }
@a = ("shared"); &nested(@a);
--- stdout
v
w
0
first
2
1 2 3
shared
=== one localized place takes its argument, also when the argument is the variable itself
--- script
sub f { local($n) = @_; $n .= "!"; return $n; }
$n = "a"; print &f($n), " ", $n, "\n";
sub g { local($x) = @_; return $x; }
$x = 5; print &g($x + 1), " ", &g($x), " ", &g(), "|", $x, "\n";
sub h { local($v) = @_; $_[0] = "changed"; return $v; }
$w = "orig"; print &h($w), " ", $w, "\n";
{ $c = (local($p) = (7, 8, 9)); print "$c $p\n"; }
print "[$p]\n";
$q = 2; ($q) = ($q + 1, $q); print $q, "\n";
@r = (local($s) = ("t", "u")); print "@r $s\n";
--- stdout
a! a
6 5 |5
orig changed
3 7
[]
3
t u t
=== a localized element whose hash or array is emptied in its scope is not restored into a reused value
--- script
for ($i = 0; $i < 50; $i++) { $h{$i} = $i; }
@a = (1, 2, 3);
sub g { local($h{"k"}) = 1; %h = (); $x = "new"; $y = "other"; }
&g();
sub e { local($a[0], $a[1]) = (8, 9); @a = (); @b = (7, 8); }
&e();
print join(",", keys %h), "|@a|$x $y|@b\n";
--- stdout
||new other|7 8
=== several localized places from @_: arguments that are the places themselves, too few and too many
--- script
sub two { local($a, $b) = @_; return "$a-$b"; }
$a = "A"; $b = "B";
print &two($b, $a), " ", &two(1), " ", &two(1, 2, 3), " ", &two(), " $a$b\n";
sub cnt { $c = (local($p, $q) = @_); return "$c $p $q"; }
print &cnt(5, 6, 7), " ", &cnt(), "|$p|$q|\n";
sub inlist { @r = (local($u, $v) = @_); return scalar(@r) . ":@r"; }
print &inlist(1, 2, 3), " ", &inlist(4), "|\n";
sub same { local($m, $m) = @_; return $m; }
$m = "m"; print &same(1, 2), " $m\n";
--- stdout
B-A 1- 1-2 - AB
3 5 6 0  |||
3:1 2 3 2:4 |
2 m
=== a localized special variable or symbol entry from @_ comes back after the call
--- script
sub sep { local($,) = @_; print "x", "y"; print "\n"; }
&sep("-"); print "x", "y"; print "\n";
$foo = "foo"; $bar = "bar";
sub entry { local(*foo) = @_; return $foo; }
print &entry(*bar), " $foo\n";
sub counted { local($n) = @_; return $n > 0 ? &counted($n - 1) . $n : "<$n>"; }
$n = "outer"; print &counted(3), " $n\n";
--- stdout
x-y
xy
bar foo
<0>123 outer
=== a plain return gives one value in either context, and a call's arguments may be any list
--- script
sub rv { local($v) = @_; return $v; }
@l = &rv(4); $s = &rv(5); print scalar(@l), "@l $s\n";
sub rl { return @_; }
@l = &rl(1, 2, 3); $s = &rl(1, 2, 3); print "@l|$s\n";
$r = 1; for $i (1 .. 4) { $r = &rv($r + $r); } print "$r\n";
sub pair { return ($_[0], $_[1]); }
@p = &pair(&rv(7), &rl(8, 9)); print "@p\n";
--- stdout
14 5
1 2 3|3
16
7 8
=== a loop jump inside a call's arguments or a return's value
--- script
sub rv { local($v) = @_; return $v; }
for $i (1 .. 3) { print &rv($i == 2 ? last : $i), "\n"; }
for $i (1 .. 3) { print &rv($i == 2 ? next : $i), "\n"; }
sub ret { return $_[0] == 2 ? last : $_[0]; }
for $i (1 .. 3) { print &ret($i), "\n"; }
print "end\n";
--- stdout
1
1
3
1

3
end
=== results of calls wait in an expression while the same calls recurse
--- script
sub id { return $_[0]; }
sub chain { local($n) = @_; return $n <= 0 ? "." : &id($n) . &chain($n - 1) . &id($n); }
print &chain(4), "\n";
sub sum { local($n) = @_; return 0 if $n <= 0; return &id($n) * 10 + &sum($n - 1); }
print &sum(3), "\n";
sub fib { local($n) = @_; return $n if $n < 2; return &fib($n - 1) + &fib($n - 2); }
print &fib(15), " ", join(",", &fib(1), &fib(2), &fib(10)), "\n";
sub both { local($a, $b) = @_; return $a <= 0 ? $b : &both($a - 1, $b . $a) . "|" . $b; }
print &both(3, ""), "\n";
--- stdout
4321.1234
60
610 1,1,55
321|32|3|
=== a return from inside loops, blocks and an eval gives its value and every local back
--- script
sub deep { local($x) = "in"; for $i (1 .. 2) { local($y) = "loop"; { local($x) = "block"; return "$x$y" if $i == 2; } } }
$x = "X"; $y = "Y"; print &deep(), " $x $y [$i]\n";
sub r { local($x) = "inner"; return $x; }
print &r(), " $x\n";
sub sep { local($,) = "-"; print "a", "b"; print "\n"; return 1; }
$s = &sep(); print "a", "b"; print "\n";
sub twice { local($x) = $_[0]; return &r() . $x; }
print &twice("T"), " $x\n";
sub inner_eval { local($x) = "e"; eval { return "from eval"; }; return "after $x"; }
print &inner_eval(), " $x\n";
--- stdout
blockloop X Y []
inner X
a-b
ab
innerT X
from eval X
=== a body of planned statements and returns: locals back, statements in order, either context
--- script
sub fib { local($n) = @_; return $n if $n < 2; return &fib($n - 1) + &fib($n - 2); }
sub steps { local($a, $b) = @_; $s = $a * 2; $s += $b; $k++; print "s=$s "; return ($a, $s); }
sub list { local($x) = @_; return ($x, $x + 1) if $x > 5; return ($x); }
$n = "outer"; $a = "A"; $k = 0;
for $i (1, 2) { print &fib(15), " $n\n"; }
for $i (1 .. 3) { $v = &steps(3, $i); @w = &steps(5, 6); print "$v @w $k $a\n"; }
for $i (1 .. 3) { @l = &list(7); @m = &list(1); $c = &list(9); print "@l|@m|$c\n"; }
--- stdout
610 outer
610 outer
s=7 s=16 7 5 16 2 A
s=8 s=16 8 5 16 4 A
s=9 s=16 9 5 16 6 A
7 8|1|10
7 8|1|10
7 8|1|10
=== a planned body's guard left to the full test, and a return from inside its return
--- args
-w
--- script
sub zero { local($n) = @_; return "zero" if $n == 0; return "not $n"; }
for $i (1 .. 3) { print &zero(0), " ", &zero($i), "\n"; }
sub early { local($x) = @_; return 1 + do { return "early $x" if $x; 5 }; }
for $i (1 .. 3) { print &early($i), " ", &early(0), "\n"; }
--- stdout
zero not 1
zero not 2
zero not 3
early 1 6
early 2 6
early 3 6
=== a planned body left by a die, redefined while it runs, asking caller, and left by goto
--- script
sub deep { local($d) = @_; return &deep($d - 1) if $d > 0; die "bottom $d\n"; }
$d = "kept";
for $i (1 .. 3) { eval { &deep(4); }; print "$d $@"; }
sub r { local($n) = @_; $c = eval $code; return "old $n"; }
$code = "1"; print &r(1), " ", &r(2), " ";
$code = 'sub r { return "new"; } 1'; print &r(3), " ", &r(4), "\n";
sub who { local($x) = @_; @c = caller(0); return "$c[3] $c[4] $x"; }
for $i (1 .. 3) { print &who($i), "\n"; }
sub jump { goto done if $_[0]; }
sub outside { local($x) = @_; &jump($x); return "stayed"; }
print &outside(0), &outside(0), "\n";
&outside(1);
print "not reached\n";
done: print "jumped $x\n";
--- stdout
kept bottom 0
kept bottom 0
kept bottom 0
old 1 old 2 old 3 new
main'who 1 1
main'who 1 2
main'who 1 3
stayedstayed
jumped 
=== argument arrays of ended calls serve later calls of other sizes, also after shifts
--- script
sub cnt { return scalar(@_) . ":" . join(",", @_); }
sub eat { local($first) = shift; return "$first+" . join(",", @_) . "|" . &cnt(@_); }
for $i (1 .. 2) {
  print &cnt(1, 2), " ", &cnt(3), " ", &cnt(), " ", &cnt(4, 5, 6), " ", &cnt(7), "\n";
  print &eat(1, 2, 3), " ", &eat(4), " ", &cnt(8, 9), " ", &eat(5, 6), "\n";
}
--- stdout
2:1,2 1:3 0: 3:4,5,6 1:7
1+2,3|2:2,3 4+|0: 2:8,9 5+6|1:6
2:1,2 1:3 0: 3:4,5,6 1:7
1+2,3|2:2,3 4+|0: 2:8,9 5+6|1:6
=== a planned body that ends without a return gives its last statement's value in either context
--- script
sub twice { local($x) = @_; return "neg" if $x < 0; $y = $x * 2; }
sub count { local($c) = @_; return "none" if $c == 0; $total += $c; $seen++; }
for $i (1 .. 3) { @l = &twice($i); $s = &twice($i + 10); @n = &twice(-1); print "@l $s @n $y\n"; }
for $i (0 .. 3) { print &count($i), " "; } print "$total $seen\n";
--- stdout
2 22 neg 22
4 24 neg 24
6 26 neg 26
none  1 2 6 3
=== a local scalar holding a number or nothing comes back on return, die into eval and last
--- script
$n = 7; $m = 2.5;
sub down { local($n) = @_; local($u) = @_; local($m) = @_; return $n if $n < 1; return &down($n - 1) + $u; }
print &down(3), " $n $m ", defined($u) ? "def" : "undef", "\n";
sub thrower { local($n) = @_; local($u) = @_; die "at $n\n" if $n == 2; &thrower($n - 1); }
eval { &thrower(4); };
print $@, "$n ", defined($u) ? "def" : "undef", "\n";
sub leave { local($n) = @_; last LOOP; }
LOOP: for $i (1) { &leave(1); }
print "$n\n";
$n = "text 9";
print &down(2), " $n\n";
--- stdout
6 7 2.5 undef
at 2
7 undef
7
3 text 9
=== local of the very variable passed keeps its value, a number or a text, and gets it back after
--- script
$v = 5; sub self { local($v) = @_; $v++; return $v; } print &self($v), " $v\n";
$t = "ab"; sub selft { local($t) = @_; $t .= "c"; $t; } print &selft($t), " $t\n";
$w = 2.5; sub other { local($v) = @_; $v * 2; } print &other($w), " $v $w\n";
sub nothing { local($v) = @_; defined($v) ? "def" : "undef"; } print &nothing(), " $v\n";
--- stdout
6 5
abc ab
5 5 2.5
undef 5
