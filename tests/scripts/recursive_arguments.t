# Values computed for an inner run of the same code: each call keeps the @_ it was given, grep
# keeps its $_ and its list, sort keeps $a, $b and its list, while variables, elements and
# hash values passed as arguments still alias.

=== a computed lone argument keeps its value while a recursive call computes the next one
--- script
sub g { local($d) = @_; return $d <= 0 ? "" : &g($d - 1) . $_[0]; }
print &g(3), "\n";
sub h { local($d) = @_; return $d <= 0 ? "" : do h($d - 1) . $_[0]; }
print do h(3), "\n";
sub w { local($d) = @_; return "" if $d <= 0; local($r) = &w($d - 1); $_[0] .= "!"; "$r$_[0]"; }
print &w(2), "\n";
sub fib { local($n) = @_; return $n if $n < 2; return &fib($n - 1) + &fib($n - 2); }
print &fib(15), "\n";
--- stdout
123
123
1!2!
610
=== computed arguments in lists, conditionals, calls of other routines and blocks
--- script
sub two { local($d) = @_; return "" if $d <= 0; &two($d - 1, $d * 10) . "$_[0]/$_[1] "; }
print &two(3), "|\n";
sub cond { local($d) = @_; return $d <= 0 ? "" : &cond($d > 0 ? $d - 1 : 0) . $_[0]; }
print &cond(3), "\n";
sub joined { local($d) = @_; return $d <= 0 ? "" : &joined(join("", $d - 1)) . $_[0]; }
print &joined(3), "\n";
sub block { local($d) = @_; return $d <= 0 ? "" : &block(do { $d - 1 }) . $_[0]; }
print &block(3), "\n";
sub tried { local($d) = @_; return $d <= 0 ? "" : &tried(eval { $d - 1 }) . $_[0]; }
print &tried(3), "\n";
sub sliced { local($d) = @_; return $d <= 0 ? "" : &sliced(($d - 1, $d)[0]) . $_[0]; }
print &sliced(3), "\n";
sub id { $_[0]; }
sub nest { local($d) = @_; return "" if $d <= 0; &nest(&id($d - 1), $d + 1) . "$_[0]$_[1] "; }
print &nest(3), "|\n";
sub ping { local($d) = @_; return $d <= 0 ? "" : &pong($d - 1) . "i$_[0]"; }
sub pong { local($d) = @_; return $d <= 0 ? "" : &ping($d - 1) . "o$_[0]"; }
print &ping(4), "\n";
sub many { local($d, $s) = @_; return "" if $d <= 0; &many($d - 1, $s . $d) . "$_[1] "; }
print &many(3, "s"), "|\n";
--- stdout
1/20 2/30 3/ |
123
123
123
123
123
13 24 3 |
o1i2o3i4
s32 s3 s |
=== variables, elements and hash values passed as arguments still alias
--- script
sub set { $_[0] = 9; }
sub set2 { $_[0] = 9; $_[1] = 8; }
$x = 1; &set($x); print "$x\n";
@a = (1, 2, 3); &set($a[1]); print "@a\n";
%h = ('k', 1); &set($h{'k'}); print "$h{'k'}\n";
$x = 1; &set($x, $x + 1); print "$x\n";
$x = 1; $y = 2; &set2($x, $y); print "$x $y\n";
@a = (1, 2, 3); &set2(@a[1, 2]); print "@a\n";
$c = 1; $x = 1; $y = 2; &set($c ? $x : $y); print "$x $y\n";
$x = 1; &set($x = 5); print "$x\n";
sub up { local($d) = @_; $_[1]++; &up($d - 1, $_[1]) if $d > 0; }
$n = 0; &up(3, $n); print "$n\n";
--- stdout
9
1 9 3
9
9
9 8
1 9 8
9 2
9
4
=== grep keeps its $_ and its computed list while its test runs the same grep again
--- script
sub t { &r($_[0] - 1); 1; }
sub r { local($d) = @_; return "" if $d <= 0; local(@x) = grep(&t($d), $d * 10, $d * 10 + 1); "[@x]" . &r($d - 1); }
print &r(2), "\n";
sub t2 { local($v) = $_; &r2($_[0] - 1); $v eq $_ ? "same" : "changed"; }
sub r2 { local($d) = @_; return "" if $d <= 0; grep(print(&t2($d), " "), $d * 10); ""; }
&r2(2); print "|\n";
@v = (1, 2, 3); grep($_ *= 2, @v); print "@v\n";
--- stdout
[20 21][10 11]
same same |
2 4 6
=== sort keeps $a, $b and its computed list while its comparison runs the same sort again
--- script
sub s1 {
    local($d) = @_; return () if $d <= 0;
    local(@x) = sort { &s1($d - 1); $a <=> $b } ($d * 10 + 1, $d * 10);
    ("[@x]", &s1($d - 1));
}
print &s1(2), "\n";
sub bynum { &s2($depth - 1) if $depth > 0; $a <=> $b; }
sub s2 { local($depth) = @_; return () if $depth <= 0; local(@x) = sort bynum ($depth + 5, $depth); "[@x]"; }
print &s2(2), "\n";
--- stdout
[20 21][10 11]
[2 7]
=== foreach over a computed list keeps its values while the body runs the loop again
--- script
sub f1 { local($d) = @_; local($out) = ""; return "" if $d <= 0; foreach $v ($d * 10, $d * 10 + 1) { &f1($d - 1); $out .= "$v "; } $out; }
print &f1(2), "|\n";
sub f2 { local($d) = @_; local($out) = ""; return "" if $d <= 0; foreach ($d * 10, $d . "x") { &f2($d - 1); $out .= "$_ "; } $out; }
print &f2(2), "|\n";
--- stdout
20 21 |
20 2x |
=== a computed argument written by the callee leaves nothing behind for the next call
--- script
sub show { "[$_[0]]"; }
print &show("ab" . "cd"), &show(1 + 1), &show(2 * 0.5), &show("x" x 0), "\n";
sub app { $_[0] .= "!"; $_[0]; }
$x = "v";
for $i (1, 2) { print &app($x . $i), &app(length($x) + $i); }
print " $x\n";
sub undo { undef $_[0]; defined($_[0]) ? "def" : "undef"; }
print &undo(3 - 1), " ", &show(5 - 1), "\n";
--- stdout
[abcd][2][1][]
v1!2!v2!3! v
undef [4]
=== arguments that are variables and constants only: the variables aliased, each constant copied
--- script
sub set { $_[0] = "a$_[0]"; $_[1] .= "b"; $_[2] .= "c"; $_[3] += 1; return join(",", @_); }
$v = "v"; $n = 1;
for $i (1 .. 3) { print &set($v, 7, 7, $n), " "; } print "$v $n\n";
sub many { $_[16] .= "!"; $_[0] .= "?"; return "$_[0] $_[15] $_[16]"; }
for $i (1 .. 2) { print &many($v, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "x"), " "; }
print "$v\n";
sub rec { local($d, $s) = @_; return $s if $d == 0; return &rec($d - 1, "$s$d") . &rec($d - 1, $s); }
print &rec(2, "s"), "\n";
--- stdout
av,7b,7c,2 aav,7b,7c,3 aaav,7b,7c,4 aaav 4
aaav? 15 x! aaav?? 15 x! aaav??
s21s2s1s
=== a lone computed number as the argument: caller's arguments, the call's context, writes to it
--- script
sub inner { @c = caller(1); return "$c[3] " . join(",", @DB'args) . " " . (wantarray ? "list" : "scalar"); }
sub depth { local($d) = @_; if ($d > 0) { $r = &depth($d - 1); return $r; } &inner(); }
$s = &depth(2 * 1); print "$s\n";
@l = &depth(0 + 0); print "@l\n";
sub bump { $_[0]++; $_[0] * 10; }
for $i (1 .. 3) { print &bump($i * 2), " ", &bump($i - 0.5), " "; } print "\n";
sub half { local($h) = @_; return $h if $h < 1; eval { die "odd\n" if $h % 2; }; return &half($h / 2) . ($@ ? "o" : "e"); }
print &half(6 + 0), " $h\n";
--- stdout
main'depth 0 scalar
main'depth 0 list
30 15 50 25 70 35 
0.75ooo 
=== the @_ of a lone computed argument, changed by the call in every way, is whole again for the next
--- script
sub g { local($k) = @_; shift(@_) if $k == 1; push(@_, "p", "q") if $k == 2; @_ = ("a", "b") if $k == 3; undef @_ if $k == 4; $_[0] = "set" if $k == 5; return scalar(@_) . ":" . join(",", @_); }
for $i (1 .. 2) { for $k (0 .. 5) { print &g($k + 0), " "; } print "\n"; }
sub h { local($k) = @_; return &g($k * 1) . "/" . scalar(@_) . ":" . join(",", @_); }
for $k (0 .. 5) { print &h($k - 0), " "; } print "\n";
for $k (0 .. 5) { print &g($k . ""), " "; } print "\n";
--- stdout
1:0 0: 3:2,p,q 2:a,b 0: 1:set 
1:0 0: 3:2,p,q 2:a,b 0: 1:set 
1:0/1:0 0:/1:1 3:2,p,q/1:2 2:a,b/1:3 0:/1:4 1:set/1:5 
1:0 0: 3:2,p,q 2:a,b 0: 1:set 
=== unbounded recursion on a lone computed number ends in the fatal error, every local restored
--- script
$n = "top";
sub sink { local($n) = @_; &sink($n + 1); }
eval { &sink(0); };
print $@, "$n\n";
sub sink2 { local($n) = @_; return &sink2($n - 1) + 1; }
eval { &sink2(5); }; print $@, "$n\n";
sub sink3 { local($n) = @_; return $n < 1 ? 0 : &sink3($n - 1) + 1; }
print &sink3(300), " $n\n";
--- stdout
Recursion too deep in subroutine "sink" at test.vk line 2.
top
Recursion too deep in subroutine "sink2" at test.vk line 5.
top
300 top
