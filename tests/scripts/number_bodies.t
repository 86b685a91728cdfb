# Subroutines whose bodies compute a number (a local, guarded returns, a numeric expression over
# variables, constants, length and calls) run, once called a few times, without the command
# loop. Each case runs such a subroutine and its twin that has one more command no plan holds,
# so it always runs the general way, and prints both: every pair must agree.
=== text values returned by a variable and by a constant, guards with unless and constants
--- script
$no = "no";
sub P { local($n) = @_; return $t if $n < 1; return $n unless $n > 1; return &P($n - 2) * 2 + length($t); }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $t if $n < 1; return $n unless $n > 1; return &G($n - 2) * 2 + length($t); }
sub Pc { local($n) = @_; return "2abc" if $n <= 0; return "" if $n <= 1; return $u if $n <= 2; return &Pc($n - 3) + &Pc($n - 1); }
sub Gc { local($n) = @_; if ($no eq "zz") { print "never"; } return "2abc" if $n <= 0; return "" if $n <= 1; return $u if $n <= 2; return &Gc($n - 3) + &Gc($n - 1); }
sub Pk { local($n) = @_; return 5 if 0; return 6 unless 1; return $n if $n < 1; return &Pk($n - 1) + 1; }
sub Gk { local($n) = @_; if ($no eq "zz") { print "never"; } return 5 if 0; return 6 unless 1; return $n if $n < 1; return &Gk($n - 1) + 1; }
for $t ("3abc", "", " 4 ", "1e1", "0x10") {
  for $i (0 .. 5) { $p = &P($i + 0); $g = &G($i + 0); print "$p $g|"; }
  print "\n";
}
for $i (0 .. 6) { $p = &Pc($i + 0); $g = &Gc($i + 0); print "[$p] [$g] "; }
print "\n", defined(&Pc(2 + 0)) ? "def" : "undef", " ", defined(&Gc(2 + 0)) ? "def" : "undef", "\n";
$p = &Pc(2 + 0); $g = &Gc(2 + 0); print defined($p) ? "def" : "undef", " ", defined($g) ? "def" : "undef", "\n";
for $i (1 .. 4) { $p = &Pk($i * 2); $g = &Gk($i * 2); print "$p $g "; } print "\n";
--- stdout
3abc 3abc|1 1|10 10|6 6|24 24|16 16|
 |1 1|0 0|2 2|0 0|4 4|
 4   4 |1 1|11 11|5 5|25 25|13 13|
1e1 1e1|1 1|23 23|5 5|49 49|13 13|
0x10 0x10|1 1|4 4|6 6|12 12|16 16|
[2abc] [2abc] [] [] [] [] [2] [2] [2] [2] [2] [2] [4] [4] 
def def
undef undef
2 2 4 4 6 6 8 8 
=== under -w an undefined value returned warns at the line of the caller that reads it
--- args
-w
--- script
$no = "no";
sub P { local($n) = @_;
  return $u if $n < 1;
  return &P($n - 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; }
  return $u if $n < 1;
  return &G($n - 1) + 1; }
$p = &P(1 + 1);
$g = &G(1 + 1);
$p = &P(1 + 1) . " " .
  &P(0 + 0);
$g = &G(1 + 1) . " " .
  &G(0 + 0);
print "$p|$g\n";
$p = &P(0 + 0) + 1;
$g = &G(0 + 0) + 1;
print "$p|$g\n";
--- stdout
2 |2 
1|1
--- stderr
Use of uninitialized variable at test.vk line 4.
Use of uninitialized variable at test.vk line 7.
Use of uninitialized variable at test.vk line 4.
Use of uninitialized variable at test.vk line 10.
Use of uninitialized variable at test.vk line 7.
Use of uninitialized variable at test.vk line 12.
Use of uninitialized variable at test.vk line 15.
Use of uninitialized variable at test.vk line 16.
=== division and modulus by zero inside die into eval, with the line and the local restored
--- script
$no = "no"; $n = "outer";
sub P { local($n) = @_;
  return 12 / $n if $n < 3;
  return &P($n - 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; }
  return 12 / $n if $n < 3;
  return &G($n - 1) + 1; }
for $i (4, 1, 5) {
  $p = eval { &P($i - 1); }; print "[$p] $n $@";
  $g = eval { &G($i - 1); }; print "[$g] $n $@";
}
sub Pm { local($n) = @_; return $n % $z if $n < 1; return &Pm($n - 1) * 2; }
sub Gm { local($n) = @_; if ($no eq "zz") { print "never"; } return $n % $z if $n < 1; return &Gm($n - 1) * 2; }
for $i (1 .. 3) { $z = $i - 2; $p = eval { &Pm($i + 1); }; print "[$p] $n $@"; $g = eval { &Gm($i + 1); }; print "[$g] $n $@"; }
print "\n";
--- stdout
[7] outer [7] outer [] outer Illegal division by zero at test.vk line 3.
[] outer Illegal division by zero at test.vk line 6.
[8] outer [8] outer [0] outer [0] outer [] outer Illegal modulus zero at test.vk line 12.
[] outer Illegal modulus zero at test.vk line 13.
[0] outer [0] outer 
=== unbounded recursion inside eval ends with its fatal error and the local restored
--- script
$no = "no"; $n = "outer";
sub P { local($n) = @_; return $n if $n > $top; return &P($n + 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n > $top; return &G($n + 1) + 1; }
$top = 3;
for $i (1 .. 3) { $p = &P($i + 0); $g = &G($i + 0); print "$p $g\n"; }
$top = 1e9;
for $i (1 .. 2) {
  $p = eval { &P($i + 0); }; print "[$p] $n $@";
  $g = eval { &G($i + 0); }; print "[$g] $n $@";
}
$top = 3; print &P(2 + 0), " ", &G(2 + 0), "\n";
--- stdout
7 7
6 6
5 5
[] outer Recursion too deep in subroutine "P" at test.vk line 2.
[] outer Recursion too deep in subroutine "G" at test.vk line 3.
[] outer Recursion too deep in subroutine "P" at test.vk line 2.
[] outer Recursion too deep in subroutine "G" at test.vk line 3.
6 6
=== the depth-100 warning under -w, once each time the depth gets there
--- args
-w
--- script
$no = "no";
sub P { local($n) = @_; return $n if $n < 1; return &P($n - 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &G($n - 1) + 1; }
for $i (150, 150) { $p = &P($i + 0); $g = &G($i + 0); print "$p $g\n"; }
$p = &P(98 + 0); $g = &G(98 + 0); print "$p $g\n";
$p = &P(99 + 0); $g = &G(99 + 0); print "$p $g\n";
--- stdout
150 150
150 150
98 98
99 99
--- stderr
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "G" at test.vk line 3.
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "G" at test.vk line 3.
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "G" at test.vk line 3.
=== caller, wantarray and @DB'args seen from a general subroutine a number body calls
--- script
$no = "no";
sub who { @c = caller(0); @d = caller(1); $w = wantarray ? "list" : "scalar";
  print "$c[2] $c[3] $c[4] $c[5] $w | $d[2] $d[3] @DB'args | ";
  @e = caller(2); print "$e[2] $e[3] @DB'args\n"; $_[0] * 10 + 5; }
sub P { local($n) = @_;
  return &who($n - 1) + $n if $n < 1;
  return &P($n - 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; }
  return &who($n - 1) + $n if $n < 1;
  return &G($n - 1) + 1; }
for $i (1 .. 3) { $p = &P($i + 0); $g = &G($i + 0); print "$p $g\n"; }
--- stdout
6 main'who 1 0 scalar | 7 main'P 0 | 11 main'P 1
9 main'who 1 0 scalar | 10 main'G 0 | 11 main'G 1
-4 -4
6 main'who 1 0 scalar | 7 main'P 0 | 7 main'P 1
9 main'who 1 0 scalar | 10 main'G 0 | 10 main'G 1
-3 -3
6 main'who 1 0 scalar | 7 main'P 0 | 7 main'P 1
9 main'who 1 0 scalar | 10 main'G 0 | 10 main'G 1
-2 -2
=== last and next in a general subroutine leave the number body's block; last LABEL the loop
--- script
$no = "no";
sub stop { $seen .= "s$_[0] "; last if $_[0] == 2; next if $_[0] == 3; 7; }
sub P { local($n) = @_; return $n if $n < 1; return &stop($n + 0) + &P($n - 1) * 10; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &stop($n + 0) + &G($n - 1) * 10; }
for $i (1 .. 5) { $seen = ""; $p = &P($i + 0); $ps = $seen; $seen = ""; $g = &G($i + 0); print "[$p] [$g] $ps| $seen| $n\n"; }
sub out { last OUT if $_[0] > 2; 1; }
sub Po { local($n) = @_; return $n if $n < 1; return &out($n + 0) + &Po($n - 1); }
sub Go { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &out($n + 0) + &Go($n - 1); }
$n = "kept";
for $i (1 .. 4) { $p = "none"; OUT: for $j (1) { $p = &Po($i + 0); } print "[$p] $n "; $g = "none"; OUT: for $j (1) { $g = &Go($i + 0); } print "[$g] $n\n"; }
--- stdout
[7] [7] s1 | s1 | 
[1] [1] s2 | s2 | 
[] [] s3 | s3 | 
[7] [7] s4 s3 | s4 s3 | 
[77] [77] s5 s4 s3 | s5 s4 s3 | 
[1] kept [1] kept
[2] kept [2] kept
[none] kept [none] kept
[none] kept [none] kept
=== a subroutine redefined while it runs, by a general subroutine it calls
--- script
$no = "no";
sub reP { eval 'sub P { local($n) = @_; return $n * 100; }' if $_[0] == 2; 0; }
sub reG { eval 'sub G { local($n) = @_; return $n * 100; }' if $_[0] == 2; 0; }
sub P { local($n) = @_; return $n if $n < 1; return &reP($n + 0) + &P($n - 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &reG($n + 0) + &G($n - 1) + 1; }
for $i (1, 1, 1, 4, 4, 4) { $p = &P($i + 0); $g = &G($i + 0); print "$p $g\n"; }
--- stdout
1 1
1 1
1 1
103 103
400 400
400 400
=== a signal during a deep recursion runs its handler, whose die reaches the eval outside
--- before
( for f in r1 r2 r3; do while [ ! -s $f ]; do sleep 0.02; done; sleep 0.1; kill -USR1 $(cat $f); done ) >/dev/null 2>&1 &
--- script
$no = "no"; $n = "outer";
sub h { $got++; die "stopped by $_[0]\n"; }
sub k { $calls++; 0; }
sub P { local($n) = @_; return $n if $n < 1; return &k($n + 0) + &P($n - 1) + 1; }
sub Q { local($n) = @_; return $n if $n < 1; return &Q($n - 1) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &k($n + 0) + &G($n - 1) + 1; }
for $i (1 .. 3) { $p = &P($i + 0); $q = &Q($i + 0); $g = &G($i + 0); print "$p $q $g\n"; }
for $s ("r1", "r2", "r3") {
  $SIG{'USR1'} = 'h';
  eval {
    open(R, ">$s"); print R $$; close(R);
    for ($m = 0; $m < 100000000; $m++) {
      if ($s eq "r1") { $r = &P(300 + 0); } elsif ($s eq "r2") { $r = &Q(300 + 0); } else { $r = &G(300 + 0); }
    }
  };
  print "$@$n $got ", &P(3 + 0), &Q(3 + 0), &G(3 + 0), "\n";
}
--- stdout
1 1 1
2 2 2
3 3 3
stopped by USR1
outer 1 333
stopped by USR1
outer 2 333
stopped by USR1
outer 3 333
=== local of a foreach alias, and a general subroutine reading the number body's local
--- script
$no = "no";
sub P { local($n) = @_; return $n if $n < 1; return &P($n - 1) + $n; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &G($n - 1) + $n; }
@a = (3, "2x", 1.5, "", 4);
for $n (@a) { $p = &P($n + 1); $q = $n; $g = &G($n + 1); print "$p $g [$q] [$n] "; } print "\n@a\n";
for $n (@a) { $n = &P($n * 2); } print "@a\n";
@b = @a; for $n (@b) { $n = &G($n * 2); } print "@b\n";
for $n (1 .. 3) { $p = &P($n + 1); $g = &G($n + 1); print "$p $g $n "; } print "\n";
sub show { $_[0] + $n * 1000; }
sub Ps { local($n) = @_; return &show($n + 0) + 0 if $n < 2; return &Ps($n - 1) + &show($n + 0); }
sub Gs { local($n) = @_; if ($no eq "zz") { print "never"; } return &show($n + 0) + 0 if $n < 2; return &Gs($n - 1) + &show($n + 0); }
$n = 7; for $i (1 .. 4) { $p = &Ps($i + 0); $g = &Gs($i + 0); print "$p $g $n\n"; }
--- stdout
10 10 [3] [3] 6 6 [2x] [2x] 4.5 4.5 [1.5] [1.5] 1 1 [] [] 15 15 [4] [4] 
3 2x 1.5  4
21 10 6 0 36
903 210 78 0 2628
3 3 1 6 6 2 10 10 3 
1001 1001 7
3003 3003 7
6006 6006 7
10010 10010 7
=== the length of the local read after a call of the same body, also of a foreach alias
--- script
$no = "no";
sub P { local($n) = @_; return $n if $n < 1; return &P($n - 1) + length($n); }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &G($n - 1) + length($n); }
sub Q { local($n) = @_; return $n if $n < 1; return &Q($n - 1) * 10 + length($n . "") + &Q($n - 2); }
sub H { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &H($n - 1) * 10 + length($n . "") + &H($n - 2); }
for $i (1 .. 3) { $p = &P(12 + 0); $g = &G(12 + 0); print "$p $g "; } print "\n";
for $n (3, 3, 3, 3) { $p = &P($n + 0); print "[$n] $p "; } print "\n";
for $n (3, 3, 3, 3) { $g = &G($n + 0); print "[$n] $g "; } print "\n";
for $i (1 .. 3) { $q = &Q(4 + 0); $h = &H(4 + 0); print "$q $h "; } print "\n";
--- stdout
15 15 15 15 15 15 
[3] 3 [3] 3 [3] 3 [3] 3 
[3] 3 [3] 3 [3] 3 [3] 3 
112 112 112 112 112 112 
=== constant returns: a factorial, a text constant, and a constant returned in both contexts
--- script
$no = "no";
sub P { local($n) = @_; return 1 if $n <= 1; return $n * &P($n - 1); }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return 1 if $n <= 1; return $n * &G($n - 1); }
sub Pt { local($n) = @_; return "2x" if $n < 1; return &Pt($n - 1) + 1; }
sub Gt { local($n) = @_; if ($no eq "zz") { print "never"; } return "2x" if $n < 1; return &Gt($n - 1) + 1; }
sub k { return "abc"; }
for $i (1 .. 3) { $p = &P(12 + 0); $g = &G(12 + 0); $pt = &Pt(3 + 0); $gt = &Gt(3 + 0); print "$p $g $pt $gt\n"; }
@l = (&k(), &k()); $s = &k(); print "@l $s\n";
--- stdout
479001600 479001600 5 5
479001600 479001600 5 5
479001600 479001600 5 5
abc abc abc
=== returns in if and unless blocks, on lines of their own; an elsif chain goes the general way
--- args
-w
--- script
$no = "no";
sub P { local($n) = @_;
  if ($n < 2) {
    return $n;
  }
  unless ($n < 30) { return -1; }
  if ($n % 7 == 1) { return &P($n - 1) * 2; }
  return &P($n - 1) + &P($n - 2);
}
sub G { local($n) = @_; if ($no eq "zz") { print "never"; }
  if ($n < 2) {
    return $n;
  }
  unless ($n < 30) { return -1; }
  if ($n % 7 == 1) { return &G($n - 1) * 2; }
  return &G($n - 1) + &G($n - 2);
}
sub E { local($n) = @_; if ($n < 2) { return $n; } elsif ($n > 40) { return 0; } return &E($n - 1) + &E($n - 2); }
for $i (1 .. 3) { for $k (0, 5, 9, 15, 31) { $p = &P($k + 0); $g = &G($k + 0); $e = &E($k + 0); print "$p $g $e|"; } print "\n"; }
sub W { local($n) = @_;
  if ($n < 1) {
    return $undefined; }
  return &W($n - 1) + 1; }
for $i (1 .. 3) { $w = &W(2 + 0); print "w=$w\n"; }
--- stdout
0 0 0|5 5 5|39 39 34|884 884 610|-1 -1 1346269|
0 0 0|5 5 5|39 39 34|884 884 610|-1 -1 1346269|
0 0 0|5 5 5|39 39 34|884 884 610|-1 -1 1346269|
w=2
w=2
w=2
--- stderr
Possible typo: "undefined" at test.vk line 22.
Use of uninitialized variable at test.vk line 23.
Use of uninitialized variable at test.vk line 23.
Use of uninitialized variable at test.vk line 23.
=== == guards, of the local and of a text variable, warning under -w as their fast test does
--- args
-w
--- script
$no = "no";
sub F { local($n) = @_; return 1 if $n == 0; return $t if $n == 1; return $n * &F($n - 1); }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return 1 if $n == 0; return $t if $n == 1; return $n * &G($n - 1); }
sub H { local($n) = @_; return 7 if $s == 2; return 1 unless $n != 0; return &H($n - 1) + 1; }
sub I { local($n) = @_; if ($no eq "zz") { print "never"; } return 7 if $s == 2; return 1 unless $n != 0; return &I($n - 1) + 1; }
for $t (1, "2x", "abc") { for $i (1 .. 3) { $f = &F(5 + 0); $g = &G(5 + 0); print "$f $g "; } print "\n"; }
for $s ("x", 2, "2.0", "y") {
  for $i (1 .. 3) { $h = &H(3 + 0); print "$h "; $s = "$s"; $j = &I(3 + 0); print "$j "; $s = "$s"; }
  print "\n";
}
--- stdout
120 120 120 120 120 120 
240 240 240 240 240 240 
0 0 0 0 0 0 
4 4 4 4 4 4 
7 7 7 7 7 7 
7 7 7 7 7 7 
4 4 4 4 4 4 
--- stderr
Possible use of == on string value at test.vk line 4.
Possible use of == on string value at test.vk line 5.
Possible use of == on string value at test.vk line 4.
Possible use of == on string value at test.vk line 5.
Possible use of == on string value at test.vk line 4.
Possible use of == on string value at test.vk line 5.
Possible use of == on string value at test.vk line 4.
Possible use of == on string value at test.vk line 5.
Possible use of == on string value at test.vk line 4.
Possible use of == on string value at test.vk line 5.
Possible use of == on string value at test.vk line 4.
Possible use of == on string value at test.vk line 5.
=== redo, goto, undef and die in a general subroutine a number body calls
--- script
$no = "no";
sub rd { $r++; redo if $r == 2; 0; }
sub P { local($n) = @_; return $n if $n < 1; return &rd($n + 0) + &P($n - 1) + 10; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &rd($n + 0) + &G($n - 1) + 10; }
for $i (1 .. 4) { $r = -1; $p = &P($i + 0); $pr = $r; $r = -1; $g = &G($i + 0); print "$p $g $pr $r\n"; }
sub gt { goto there if $_[0] == 3; 1; }
sub Pg { local($n) = @_; return $n if $n < 1; return &gt($n + 0) + &Pg($n - 1); }
sub Gg { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &gt($n + 0) + &Gg($n - 1); }
$n = "top";
for $i (1, 2, 1, 2) { $p = &Pg($i + 0); $g = &Gg($i + 0); print "$p $g\n"; }
$which = "P"; $p = &Pg(5 + 0); print "not reached\n";
there: print "there $which $n $p\n";
if ($which eq "P") { $which = "G"; $g = &Gg(5 + 0); print "not reached\n"; goto there; }
sub un { undef &Pu if $_[0] == 2; undef &Gu if $_[0] == 2; 0; }
sub Pu { local($n) = @_; return $n if $n < 1; return &un($n + 0) + &Pu($n - 1) + 1; }
sub Gu { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &un($n + 0) + &Gu($n - 1) + 1; }
for $i (1, 1, 1) { $p = &Pu($i + 0); $g = &Gu($i + 0); print "$p $g\n"; }
$p = eval { &Pu(3 + 0); }; print "[$p] $n $@";
$g = eval { &Gu(3 + 0); }; print "[$g] $n $@";
sub dh { die "in dh\n" if $_[0] == 2; die "in dh" if $_[0] == 3; 0; }
sub Pd { local($n) = @_; return $n if $n < 1; return &dh($n + 0) + &Pd($n - 1) + 1; }
sub Gd { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &dh($n + 0) + &Gd($n - 1) + 1; }
for $i (1, 1, 1, 2, 3, 4) { $p = eval { &Pd($i + 0); }; $pe = $@; $g = eval { &Gd($i + 0); }; print "[$p] [$g] $n $pe$@"; }
--- stdout
10 10 0 0
20 20 1 1
30 30 3 3
40 40 4 4
1 1
2 2
1 1
2 2
there P top 2
there G top 2
1 1
1 1
1 1
[] top Can't undef active subroutine at test.vk line 14.
[] top Can't undef active subroutine at test.vk line 14.
[1] [1] top [1] [1] top [1] [1] top [] [] top in dh
in dh
[] [] top in dh at test.vk line 20.
in dh at test.vk line 20.
[] [] top in dh at test.vk line 20.
in dh at test.vk line 20.
=== number bodies called from sort blocks and do, over $_, and through an aliased symbol
--- script
$no = "no";
sub Q { local($n) = @_; return $n if $n < 1; return &Q($n - 1) + $n % 4; }
sub R { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &R($n - 1) + $n % 4; }
@x = (5, 3, 9, 1, 7, 2);
for $i (1 .. 3) {
  @s = sort { &Q($a + 0) - &Q($b + 0) || $a - $b; } @x;
  @t = sort { &R($a + 0) - &R($b + 0) || $a - $b; } @x;
  print "@s|@t\n";
}
for $i (1 .. 3) { $p = &Q($i * 3) . "/" . do Q($i + 1) . "/" . &Q(length("abcd") + 0); $g = &R($i * 3) . "/" . do R($i + 1) . "/" . &R(length("abcd") + 0); print "$p $g\n"; }
for ($n = 0; $n < 4; $n++) { $p = &Q($n + 1); $g = &R($n + 1); print "$p $g $n|"; } print "\n";
sub P { local($_) = @_; return $_ if $_ < 1; return length($_) + &P($_ - 1); }
sub G { local($_) = @_; if ($no eq "zz") { print "never"; } return $_ if $_ < 1; return length($_) + &G($_ - 1); }
for $k (1 .. 2) { for (10, 2.5, "7x") { $p = &P($_ + 0); print "$_ "; $g = &G($_ + 0); print "$p $g $_|"; } print "\n"; }
%h = ("a", 3, "b", 12);
for $v (values %h) { for $_ (values %h) { $ps += &P($_ * 2); $gs += &G($_ * 2); } } print "$ps $gs $h{'a'} $h{'b'}\n";
*m = *n; $m = "alias";
sub Pm { local($n) = @_; return $m if $n < 1; return &Pm($n - 1) + $m; }
sub Gm { local($n) = @_; if ($no eq "zz") { print "never"; } return $m if $n < 1; return &Gm($n - 1) + $m; }
for $i (1 .. 4) { $p = &Pm($i + 0); $g = &Gm($i + 0); print "$p $g $m $n|"; } print "\n";
--- stdout
1 2 3 5 7 9|1 2 3 5 7 9
1 2 3 5 7 9|1 2 3 5 7 9
1 2 3 5 7 9|1 2 3 5 7 9
6/3/6 6/3/6
9/6/6 9/6/6
13/6/6 13/6/6
1 1 0|3 3 1|6 6 2|6 6 3|
10 11 11 10|2.5 6.5 6.5 2.5|7x 7 7 7x|
10 11 11 10|2.5 6.5 6.5 2.5|7x 7 7 7x|
90 90 3 12
1 1 alias alias|3 3 alias alias|6 6 alias alias|10 10 alias alias|
=== the depth-100 warning when the recursion goes through a general subroutine by turns
--- args
-w
--- script
$no = "no";
sub H { $h++; return &P($_[0] - 1) + 0 if $_[0] % 7 == 0; &P($_[0] - 1) * 1; }
sub K { $h++; return &G($_[0] - 1) + 0 if $_[0] % 7 == 0; &G($_[0] - 1) * 1; }
sub P { local($n) = @_; return $n if $n < 1; return &P($n - 1) + 1 if $n % 2 > 0.5; return &H($n + 0) + 1; }
sub G { local($n) = @_; if ($no eq "zz") { print "never"; } return $n if $n < 1; return &G($n - 1) + 1 if $n % 2 > 0.5; return &K($n + 0) + 1; }
for $i (50, 150, 150, 199, 200, 210) { $h = 0; $p = &P($i + 0); $ph = $h; $h = 0; $g = &G($i + 0); print "$p $g $ph $h\n"; }
--- stdout
50 50 25 25
150 150 75 75
150 150 75 75
199 199 99 99
200 200 100 100
210 210 105 105
--- stderr
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "G" at test.vk line 3.
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "G" at test.vk line 3.
Deep recursion on subroutine "P" at test.vk line 4.
Deep recursion on subroutine "G" at test.vk line 5.
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "H" at test.vk line 4.
Deep recursion on subroutine "G" at test.vk line 3.
Deep recursion on subroutine "K" at test.vk line 5.
Deep recursion on subroutine "P" at test.vk line 2.
Deep recursion on subroutine "H" at test.vk line 4.
Deep recursion on subroutine "G" at test.vk line 3.
Deep recursion on subroutine "K" at test.vk line 5.
