# Interpolated strings: variables, elements, arrays joined with $", the case modifiers, the
# subscript rules, literal "$" and "@", and the fatal errors of the compilation.

=== case modifiers
--- script
print "\Uabc\E-def|\uabc|\LABC\uxyz|\E|\lABC|\Uab\Ecd|\Uabcd\n";
print "\u\LfOO bar|\L\uhello WORLD|"; print "\Uprice$"; print "\n";
$n = "world"; $m = "MiXeD";
print "\U$n\E! \u$n \L$m\E \U$m and \L$n\n";
--- stdout
ABC-def|Abc|abcXyz||aBC|ABcd|ABCD
foo bar|Hello world|PRICE$
WORLD! World mixed MIXED AND world
=== scalars, elements and arrays
--- script
$x = "ex"; $n = 0.5; $a[0] = "zero"; $a[1] = "one"; $h{'k'} = "kay"; $h{'a]b'} = "odd";
print "x=$x, n=$n, a1=$a[1], a0=$a[$i], hk=$h{'k'}, odd=$h{'a]b'}, last=$#a, ${x}y\n";
push(@b, 1, 2, 3);
print "see @b here; @a\n";
$" = "-"; print "@b\n";
--- stdout
x=ex, n=0.5, a1=one, a0=zero, hk=kay, odd=odd, last=1, exy
see 1 2 3 here; zero one
1-2-3
=== "@" stays literal when no such array exists
--- script
print "mail me@home, see @nothing; and 50@ each\n";
--- stdout
mail me@home, see @nothing; and 50@ each
=== a subscript counts only when the array or hash exists
--- script
$s = "scalar"; $e[1] = "elem"; $e = "E";
print "$s[1] $s{k} $e[1] $e{k}\n";
--- stdout
scalar[1] scalar{k} elem E{k}
=== escaped "$" and "@" and other escapes
--- script
$x = 1;
print "\$x \@x \\ \[ \{ \] \} $x\n";
print "cost: 5\$, tab:\t|\n";
--- stdout
$x @x \ [ { ] } 1
cost: 5$, tab:	|
=== an interpolated string is compiled once and evaluated each time
--- script
for ($i = 0; $i < 3; $i++) { $v = "<$i:\u$w>"; print $v; $w .= "z"; }
print "\n";
--- stdout
<0:><1:Z><2:Zz>
=== expressions inside subscripts
--- script
$a[0] = "a"; $a[1] = "b"; $a[2] = "c"; $i = 1;
$h{"x y"} = "spaced"; $k = "x y";
print "$a[$i + 1] $a[$#a] $h{$k} $h{'x y'}\n";
--- stdout
c c spaced spaced
=== a quote not closed inside a subscript
--- script
$h{'abc'} = 1;
$t = "ok";
$s = "v=$h{'abc}";
--- stderr
Unterminated string at test.vk line 3.
--- status
255
=== brackets not closed inside a subscript
--- script
$a[1] = 1;
$s = "v=$a[1";
--- stderr
Unmatched brackets in string at test.vk line 2.
--- status
255
=== a subscript that does not parse
--- script
$a[1] = 1;
$s = "v=$a[1 +]";
--- stderr
Invalid component in string or format at test.vk line 2.
--- status
255
