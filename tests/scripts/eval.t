# eval of strings and blocks: values, $@ texts, nesting, fatal errors at any depth, the state
# put back on every way out, loop control across an eval, and the one-entry cache.

=== an eval string gives its last value and clears $@
--- script
$@ = "old";
$x = eval "1 + 2";
print "x=$x [$@]\n";
$t = '$q = 3; $q * 2';
print eval($t), "\n";
print eval "\$q + 1", "\n";
$_ = '"from \$_"';
$d = eval;
print "$d\n";
print "a" . eval('"b"') . "c", "\n";
@l = eval "(4, 5, 6)";
print "list: @l\n";
$s = eval "(4, 5, 6)";
print "scalar: $s\n";
print "file: ", eval("__FILE__"), "\n";
--- stdout
x=3 []
6
4
from $_
abc
list: 4 5 6
scalar: 6
file: (eval)
=== a die in an eval string: undefined result and the message with the (eval) position
--- script
$y = eval "die 'boom'";
print defined($y) ? "defined\n" : "undefined\n";
print $@;
@e = eval "die 'x'";
print "empty list: ", scalar(@e), "\n";
eval "\n\n  die 'third line'";
print $@;
eval "die 'with newline\n'";
print "[$@]";
eval 'die "a", "b", 42';
print $@;
eval '$e = ""; die $e';
print $@;
eval 'die 42';
print $@;
eval '$zero = 0; $z = 1 / $zero';
print $@;
print "still running\n";
--- stdout
undefined
boom at (eval) line 1.
empty list: 0
third line at (eval) line 3.
[with newline
]ab42 at (eval) line 1.
Died at (eval) line 1.
42 at (eval) line 1.
Illegal division by zero at (eval) line 1.
still running
=== a syntax error in an eval string leaves the parser's message in $@
--- script
$r = eval "1 +;";
print defined($r) ? "defined\n" : "undefined\n";
print $@;
eval "\$a = 1;\n\$b = ;";
print $@;
eval "1;";
print "cleared: [$@]\n";
--- stdout
undefined
syntax error in file (eval) at line 1, next 2 tokens "+;"
syntax error in file (eval) at line 2, next 2 tokens "= ;"
cleared: []
=== eval blocks catch fatal errors; the statements after them run
--- script
eval { die "blk\n"; };
print "[$@]";
eval { $z = 5; };
print "z=$z [$@]\n";
$r = eval { 7; };
print "r=$r\n";
$u = eval { die "x"; 1; };
print defined($u) ? "defined\n" : "undefined\n";
print $@;
eval { $n = 0; $m = 1 % $n; };
print $@;
eval { die; };
print $@;
--- stdout
[blk
]z=5 []
r=7
undefined
x at test.vk line 7.
Illegal modulus zero at test.vk line 10.
Died at test.vk line 12.
=== nested evals: each catches its own error
--- script
eval 'eval "die 42"; print "inner: $@"; die "outer\n"';
print "outer: $@";
eval { eval { die "in\n"; }; print "after inner: $@"; $ok = 1; };
print "ok=$ok\n";
$v = eval { eval 'eval { die "deepest\n"; }; "[$@]"' . ' . "!"'; };
print "$v\n";
eval { eval "1;"; die "second\n"; };
print $@;
--- stdout
inner: 42 at (eval) line 1.
outer: outer
after inner: in
ok=1
[deepest
]!
second
=== a fatal error deep in loops and subroutines unwinds to the innermost eval
--- script
push(@a, 1, 2, 3);
sub g { die "in g\n"; }
sub h { local($lv) = "h"; foreach $i (@a) { while (1) { &g if $i == 2; last; } } }
$lv = "top";
$i = "before";
eval { &h; };
print "caught: $@";
print "lv=$lv i=$i\n";
sub depth { local($d) = $_[0]; die "deep $d\n" if $d > 3; &depth($d + 1); }
eval { &depth(1); };
print "depth: $@";
print "d=[$d]\n";
foreach $j (@a) { print $j; } print "\n";
$k = 0; while ($k < 5) { $k++; last if $k == 2; } print "k=$k\n";
--- stdout
caught: in g
lv=top i=before
depth: deep 4
d=[]
123
k=2
=== local and foreach variables come back on every way out of an eval
--- script
$v = "outer";
eval { local($v) = "inner"; die "d\n"; };
print "v=$v\n";
eval 'local($v) = "in string"; 1';
print "v=$v\n";
eval 'local($v) = "in string"; die "e\n"';
print "v=$v\n";
push(@a, 1, 2, 3);
$i = "kept";
eval 'foreach $i (@a) { die "stop\n" if $i == 2; }';
print "i=$i $@";
$w = eval { local($v) = "value"; $v; };
print "w=$w v=$v\n";
--- stdout
v=outer
v=outer
v=outer
i=kept stop
w=value v=outer
=== last, next and return pass through an eval to their loop or subroutine
--- script
push(@n, 1, 2, 3, 4, 5);
for $i (@n) { eval { next if $i == 2; last if $i == 4; }; print "i=$i\n"; }
foreach $x (@n) { eval "last"; print "not reached\n"; }
print "string last done\n";
OUT: foreach $x (@n) { eval { eval 'next OUT;'; }; print "not reached\n"; }
print "labelled next done\n";
sub r { eval { return 5; }; 7; }
print "r=", &r, "\n";
eval { last; };
print $@;
--- stdout
i=1
i=3
string last done
labelled next done
r=5
Bad label: <null> at test.vk line 9.
=== an eval string compiles in the package of its statement
--- script
package foo;
$pv = "foo's";
eval '$pv2 = "set in foo"; print "pkg: $pv\n";';
package main;
print "pv2=$foo'pv2\n";
eval 'package bar; $bb = 1;';
eval '$cc = 2';
print "cc=$main'cc bb=$bar'bb\n";
$va = "A";
$b'va = "B";
$u = '$va';
print eval $u;
package b;
print eval $main'u;
package main;
print eval $u, "\n";
--- stdout
pkg: foo's
pv2=set in foo
cc=2 bb=1
ABA
=== the last top-level eval string keeps its compiled tree until another text replaces it
--- script
push(@n, 1, 2, 3, 4, 5, 6);
$t = 'print "$i " if $i == 2 .. $i == 4;';
$one = '1;';
for $i (@n) { eval $t; }
print "\n";
for $i (@n) { eval $t; eval $one; }
print "\n";
for $i (@n) { eval $t; eval '1;'; }
print "\n";
for $i (@n) { eval $t; do "no such file.vk"; }
print "\n";
--- stdout
2 3 4 
2 
2 3 4 
2 
=== a constant eval keeps a tree of its own, apart from the cache
--- script
push(@n, 1, 2, 3, 4, 5, 6);
$t = 'print "$i " if $i == 2 .. $i == 4;';
for $i (@n) { eval $t; eval 'print "$i " if $i == 2 .. $i == 4;'; }
print "\n";
--- stdout
2 2 3 3 4 4 
=== a constant eval is compiled once and runs each time
--- script
for ($i = 0; $i < 3; $i++) { eval '$c++; die "odd\n" if $c == 2;'; print "c=$c [$@]"; }
print "\n";
--- stdout
c=1 []c=2 [odd
]c=3 []
=== a subroutine redefined by an eval while it runs finishes its old body
--- script
sub f { eval 'sub f { "new"; }'; "old body"; }
print &f, "\n";
print &f, "\n";
sub u { undef &u; }
eval { &u; };
print $@;
--- stdout
old body
new
Can't undef active subroutine at test.vk line 4.
=== a die inside a sort comparison in an eval leaves the stacks usable
--- script
@y = eval { sort { die "in sort\n"; } (3, 1, 2); };
print "y=@y [$@]";
@x = sort { eval { die "cmp\n"; }; $a <=> $b; } (3, 1, 2);
print "@x\n";
@z = sort { $a <=> $b; } (5, 4, 6);
print "@z\n";
--- stdout
y= [in sort
]1 2 3
4 5 6
=== an eval of broken text never crashes the interpreter
--- script
$t[0] = 'sub 4z';
$t[1] = '${[last sub \'x\'tr/a/b/&$=~)';
$t[2] = '"unterminated';
$t[3] = 'eval { eval {';
$t[4] = '} } }';
$t[5] = "format =\n";
$t[6] = '@{%h6#<STDIN>local _';
$t[7] = 'q(';
$t[8] = 's/a/';
$t[9] = '$x = ;;; ))) {{{';
$t[10] = "\1\377";
$t[11] = '__END__ anything';
$t[12] = 'package';
$t[13] = 'sub f { sub g {';
$t[14] = '1 ? : 2';
foreach $s (@t) { eval $s; $n++; }
print "survived $n\n";
--- stdout
survived 15
--- stderr
Unrecognized character \001 ignored at (eval) line 1.
Unrecognized character \377 ignored at (eval) line 1.
=== broken texts evaluated again and again give back what their scans had built
--- script
@t = ('$a = 1; $b = 2 + "abc', 's/a/', 'q(', 'tr/a/', '$x = /(/;', '$y = 1; sort;',
      's/(/x/;', '$z = 3; tr/a-z/', "'a' = 1;");
for ($i = 0; $i < 10000; $i++) { foreach $s (@t) { eval $s; $seen{$@}++; } }
foreach $m (sort keys %seen) { print $seen{$m}, " ", $m; }
--- stdout
20000 /(/: unmatched () in regexp at (eval) line 1.
50000 EOF in string at (eval) line 1.
10000 Illegal item (SINGLE) as lvalue in file (eval) at line 1, next 2 tokens "1;"
10000 sort is now a reserved word at (eval) line 1.
=== evals nested without end stop with a fatal error the outer evals catch
--- script
$c = '$levels++; eval $c;';
eval $c;
print $levels > 50 ? "many levels" : "few levels", " [$@]\n";
sub f { $depth++; eval { &f; }; }
&f;
print $depth > 50 ? "many calls" : "few calls", " [$@]\n";
--- stdout
many levels [Recursion too deep at (eval) line 1.
]
many calls [Recursion too deep in subroutine "f" at test.vk line 4.
]
=== an eval's mark is no loop: last with its name is a bad label; goto leaves the eval
--- script
eval 'last _EVAL_;';
print $@;
$k++;
eval { goto DONE if $k == 1; print "not reached\n"; };
DONE: print "k=$k [$@]\n";
--- stdout
Bad label: _EVAL_ at (eval) line 1.
k=1 []
=== a number as the text, an empty block, and a constant eval that runs itself again
--- script
$n = 42;
print eval $n, "\n";
$m = 1.5;
print eval($m) + 1, "\n";
eval { };
print "empty [$@]\n";
$r = eval { };
print defined($r) ? "defined\n" : "undefined\n";
sub f { eval q(&f if $k++ < 3; $k); }
print &f, " ", &f, "\n";
$t = '$lv++; eval $t if $lv < 3; "lv=$lv";';
print eval $t, "\n";
--- stdout
42
2.5
empty []
undefined
4 5
lv=3
=== an eval string holds here-documents and formats whole
--- script
$t = "print <<EOT;\nheredoc line\nEOT\nprint qq(after\\n);";
eval $t;
print "[$@]\n";
eval "format STDOUT =\n@<<< @>>>\n\$a1, \$b1\n.\n";
$a1 = "ab";
$b1 = "cd";
write;
print "[$@]\n";
--- stdout
heredoc line
after
[]
ab     cd
[]
=== an eval string that uses vec leaves the string bit operators on
--- script
eval '$v = ""; vec($v, 0, 8) = 65;';
print "$v ", "AB" | "  ", "\n";
--- stdout
A ab
