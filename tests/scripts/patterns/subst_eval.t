# Substitution with /e: the replacement is code run for each match, with that match's groups.

=== replacement code that calls sprintf, pack and hex
--- script
$_ = "a%41b%2Bc+d"; tr/+/ /; $n = s/%(..)/pack("C", hex($1))/ge; print "$n $_\n";
$_ = "ab12cd"; $n = s/(\d)/sprintf("<%02d>", $1)/ge; print "$n $_\n";
$_ = "x1y2"; $n = s/(\d)/$1 * 2/ge; print "$n $_\n";
$_ = "price 7"; s/(\d+)/sprintf("%.2f", $1 * 1.5)/e; print "$_\n";
$_ = "abc"; s/b/length($&) + 10/e; print "$_\n";
$_ = "aaa"; $n = s/a/''/ge; print "$n [$_]\n";
--- stdout
2 aAb+c d
2 ab<01><02>cd
2 x2y4
price 10.50
a11c
3 []
=== replacement code that matches with the same pattern does not disturb the walk
--- script
$_ = "a1b2c3"; s!(\d)!("z5" =~ //) ? "[$1]" : "-"!ge; print "$_\n";
$_ = "a1b2"; s/(\d)/$t = "<$1>"; $t =~ s|<|(|; $t/ge; print "$_\n";
$_ = "p1q2"; s/(\d)/$_ = "gone"; $1/ge; print "$_\n";
--- stdout
a[5]b[5]c[5]
a(1>b(2>
p1q2
=== errors and loop exits inside the replacement code
--- script
$_ = "aaa"; s/a/die "boom\n"/e; print "[$@][$_]\n";
$_ = "abc"; s/b/eval { die "in\n" }; "X"/e; print "$_\n";
for ($i = 0; $i < 3; $i++) { $_ = "ab"; s/a/last/e; print "never"; } print "after $i [$_]\n";
$_ = "a1"; s/(\d)/$p = "("; $x =~ m|$p|; "z"/e; print "$_ ", ($@ ? "error\n" : "ok\n");
$_ = "q1q2"; s/(\d)/"x" =~ m|(x)|; $1/ge; print "$_\n";
@a = ("a1", "b2"); for ($i = 0; $i < 2; $i++) { $a[$i] =~ s/(\d)/$a[1 - $i] = "gone"; "<$1>"/e; } print "@a\n";
--- stdout
[boom
][aa]
aXc
after 0 [ab]
a error
qxqx
a<1> gone
=== replacement code that recompiles the running substitution's own run-time pattern
--- script
sub f {
    local($s, $depth) = @_;
    $p = $depth ? "x" : "(\\w)";
    if ($depth < 2) { $s =~ s/$p/&f("x", $depth + 1) . "[$1]"/ge; }
    return $s;
}
print &f("ab", 0), "\n";
print &f("c", 0), "\n";
--- stdout
x[][]x[][]
x[][]
