# Symbol entries and special variables as scripts see them: packages, typeglobs, reset, the
# output and format variables.
=== names go to the current package; some always live in main
--- script
$x = "main x";
package foo;
$x = "foo x";
$_x = "underscore";
$STDIN = "global";
print $x, "|", $foo'x, "|", $main'x, "|", $'x, "|", $main'_x, "|", $main'STDIN, "\n";
package main;
print $x, "|", $foo'x, "\n";
--- stdout
foo x|foo x|main x|main x|underscore|global
main x|foo x
=== *a = *b makes $a the same variable as $b
--- script
$b = "bee";
*a = *b;
print $a, "\n";
$a = "changed";
print $b, "\n";
--- stdout
bee
changed
=== *a = "name" makes the arrays the same
--- script
push(@cherry, 7);
*a = "cherry";
print $a[0], "\n";
push(@a, 8);
print $cherry[1], "\n";
--- stdout
7
8
=== a symbol entry prints, interpolates and joins as its full name
--- script
$x = *STDOUT;
print $x, "\n";
print "in a string: $x; joined: " . $x . "|" . ($x . "!") . "\n";
--- stdout
*main'STDOUT
in a string: *main'STDOUT; joined: *main'STDOUT|*main'STDOUT!
=== a copy of a symbol entry is a plain value again once something else is assigned to it
--- script
$r = *y; print "$r|", sprintf("%s", $r), "\n";
$r = 5; print "$r|", sprintf("%s", $r), "\n";
$r = "abc"; print "$r|", sprintf("%s", $r), "\n";
$s = *y = *x; $s = &f(1); sub f { "ab"; } print "$s\n";
--- stdout
*main'y|*main'y
5|5
abc|abc
ab
=== a variable given one symbol entry after another names the last one, for printing and reading
--- file b.txt
b1
--- file c.txt
c1
--- script
open(B, "b.txt"); open(C, "c.txt");
$h = *B; $h = *C;
$l = <$h>;
print "$h $l";
$g = *B; $g = "text"; $g = *C; $k = *B; $k = $g;
print "$g $k\n";
--- stdout
*main'C c1
*main'C *main'C
=== reset empties the variables whose names start with the letters
--- script
$apple = 1;
$cherry = 3;
$dog = 4;
reset "a-c";
print "[", $apple, "][", $cherry, "][", $dog, "]\n";
--- stdout
[][][4]
=== $, and $\ go around and after print's list
--- script
$, = "-";
$\ = "!\n";
print "a", "b";
$, = undef;
print "c", "d";
--- stdout
a-b!
cd!
=== $| reads 0 for a new handle, and 1 once set to anything true
--- script
print $|;
$| = 2;
print $|;
$| = 0;
print $|, "\n";
--- stdout
010
=== the format variables of the current output handle
--- script
print $=, " ", $-, " ", $%, " ", $~, " ", $^, "\n";
$~ = "MINE";
$^ = "HEAD";
$= = 20;
print $~, " ", $^, " ", $=, "\n";
select(STDERR);
print STDOUT $~, "\n";
--- stdout
60 0 0 STDOUT STDOUT_TOP
MINE HEAD 20
STDERR
=== assigning $0
--- script
$0 = "renamed";
print $0, "\n";
--- stdout
renamed
=== $#array sets the last index
--- script
$#b = 3;
print $#b, "\n";
--- stdout
3
=== a typeglob localized on every pass keeps its record the same size
--- script
@b = (4, 5);
sub pass { local(*z) = *b; return $z[1]; }
for ($i = 0; $i < 100000; $i++) { $s += &pass; local(*y); @y = ($i); }
print "$s [@y] $#y\n";
--- stdout
500000 [] -1
=== $1 and @ARGV in another package are main's
--- script
"ab" =~ /(b)/;
package foo;
print "$1 @ARGV $#ARGV\n";
--- after
x y
--- stdout
b x y 1
=== reset empties arrays and hashes too, only in the current package, never a package's table
--- script
@alpha = (1, 2); %avocado = ('k', 'v'); $apple = 3; $banana = 4;
$foo'apple = "kept";
reset 'a';
print "[$apple] [@alpha] [", join(",", %avocado), "] [$banana] [$foo'apple]\n";
$foo'y = "in foo";
reset 'A-z';
print "[$foo'y] [$foo'apple] [$banana]\n";
--- stdout
[] [] [] [4] [kept]
[in foo] [kept] []
=== reset without letters lets ?pattern? match once again
--- script
sub once { $_[0] =~ ?x? ? "hit" : "miss"; }
print &once("x"), " ", &once("x"), "\n";
reset;
print &once("x"), " ", &once("x"), "\n";
--- stdout
hit miss
hit miss
=== local(*name) = "other" aliases the name until the scope ends
--- script
$v = "outer"; @v = (1);
sub show { print "$v @v\n"; }
sub loc { local(*v) = "w"; $w = "other"; @w = (9); &show; }
&loc;
&show;
--- stdout
other 9
outer 1
=== reset 'E' empties %ENV
--- env
FOUND_MARK=1
--- script
print "$ENV{'FOUND_MARK'}\n";
reset 'E';
print "[$ENV{'FOUND_MARK'}] [", join(",", keys %ENV), "]\n";
--- stdout
1
[] []
=== a fresh typeglob replaced by an assignment in its scope goes when the scope ends
--- script
@b = (1, 2);
for ($i = 0; $i < 100000; $i++) { local(*x); @x = ($i); $x = $i; *x = *b; $n += @x; }
{ local(*y); $y = "fresh"; *y = "b"; print "$y[1] "; }
print "$n [@x] [@b]\n";
--- stdout
2 200000 [] [1 2]
=== fresh typeglobs replaced twice in one scope, or inside an inner one, all go at its end
--- script
@b = (1, 2);
for ($i = 0; $i < 20000; $i++) {
  local(*x); $x = "one"; *x = *b; *x = ""; $x = "two";
  { local(*x); @x = (7); *x = ""; }
  $n += @x;
}
print "$n [@x] [@b]\n";
--- stdout
0 [] [1 2]
=== an edit in place of a typeglob itself is refused, so its variables survive
--- script
@x = (1, 2, 3); $x = 5;
eval 'chop(*x)'; print $@;
eval '*x =~ s/S/Q/'; print $@;
eval '*x =~ tr/a-z//'; print $@;
eval 'substr(*x, 8, 8) = "abcdefgh"'; print $@;
eval 'vec(*x, 37, 8) = 0'; print $@;
print "@x $x ", substr(*x, 0, 3), vec(*x, 1, 8), "\n";
$g = *x; chop($g); print length($g), "\n";
--- stdout
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
1 2 3 5 StB116
37
=== an operator assigning to a typeglob is refused; plain and list assignments still alias
--- stdin
input
--- script
@x = (1, 2); @y = (7);
foreach $e ('*x .= "a"', '*x x= 2', '++*x', '*x--', '*x += 1', '*x |= 1',
            'read(STDIN, *x, 2)') {
  eval $e; print $@;
}
print "@x\n";
local(*x) = *y; print "@x\n";
(*x, *z) = (*y, *y); print "@x @z\n";
--- stdout
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
Can't modify a typeglob in place at (eval) line 1.
1 2
7
7 7
=== chop of a typeglob ends the run with a message
--- script
@x = (1); chop(*x); print "not here\n";
--- stderr
Can't modify a typeglob in place at test.vk line 1.
--- status
255
