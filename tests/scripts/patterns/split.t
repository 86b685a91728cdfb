# split: white space, single bytes, longer constants, the matcher with groups, lines, limits,
# trailing empty fields, the destination array and @_, run-time patterns and /i.

=== the field lists of the main pattern forms
--- script
@f = split(' ', "  a b  c "); print join("|", @f), "#\n";
@f = split(/ /, " a"); print join("|", @f), "#\n";
@f = split(/,/, "a,b,,,"); print join("|", @f), "#\n";
@f = split(/,/, "a,b,,,", -1); print join("|", @f), "#\n";
@f = split(/,/, "a,b,c", 2); print join("|", @f), "#\n";
@f = split(/,/, "a,b,c", 1); print join("|", @f), "#\n";
@f = split(/(,)/, "a,b"); print join("|", @f), "#\n";
@f = split(/(-)|(,)/, "a-b,c"); print join("|", @f), "#\n";
@f = split(/^/, "x\ny\n"); print join("|", @f), "#\n";
@f = split(/^/, "x\n\ny"); print join("|", @f), "#\n";
@f = split(//, "abc"); print join("|", @f), "#\n";
@f = split(/::/, "a::b::::c::"); print join("|", @f), "#\n";
@f = split(/\d+/, "a12b3c"); print join("|", @f), "#\n";
@f = split(/,/, ""); print scalar(@f), "#\n";
@f = split(/,/, ",,,"); print scalar(@f), "#\n";
@f = split(/x*/, "abc"); print join("|", @f), "#\n";
--- stdout
a|b|c#
|a#
a|b#
a|b|||#
a|b,c#
a,b,c#
a|,|b#
a|-||b||,|c#
x
|y
#
x
|
|y#
a|b|c#
a|b||c#
a|b|c#
0#
0#
a|b|c#
=== a CSV-like line and a white-space line with leading blanks
--- script
$line = 'name,"quoted",,42,';
@f = split(/,/, $line); print scalar(@f), ":", join("|", @f), "\n";
$line = "   lead  and\ttrail  \n";
@f = split(' ', $line); print scalar(@f), ":", join("|", @f), "\n";
@f = split(/\s+/, $line); print scalar(@f), ":", join("|", @f), "\n";
@f = split(/[ \t]+/, "  x y"); print scalar(@f), ":", join("|", @f), "\n";
$_ = " x  y "; $n = split; print "$n:$_[0]|$_[1]|$_[2]\n";
--- stdout
4:name|"quoted"||42
3:lead|and|trail
4:|lead|and|trail
3:|x|y
3:|x|y
=== an anchored pattern uses the matcher, a single byte folds under /i
--- script
@f = split(/^a/, "abaca"); print join("|", @f), "#\n";
@f = split(/b/i, "aBcbd"); print join("|", @f), "#\n";
@f = split(/ab/i, "xABy"); print join("|", @f), "#\n";
@f = split(/[ab]/i, "1A2b3"); print join("|", @f), "#\n";
$* = 1; @f = split(/^a/, "xa\nab"); print join("|", @f), "#\n"; $* = 0;
--- stdout
|baca#
a|c|d#
x|y#
1|2|3#
xa
|b#
=== in scalar context the fields go to @_ and the count is the answer
--- script
$n = split(/:/, "a:b:c"); print "$n $_[0]$_[2] $#_\n";
$n = split(/:/, "p:q"); print "$n $_[0]$_[1] $#_\n";
$_ = "1 2 3 4"; $n = split(' '); print "$n $_[3]\n";
$n = split(/:/, $_[0]); print "$n [$_[0]]\n";
@keep = split(/,/, "x,y"); $n = split(/,/, $keep[1]); print "$n $keep[0]$keep[1]\n";
--- stdout
3 ac 2
2 pq 1
4 4
1 [1]
1 xy
=== run-time split patterns
--- script
$sep = ",";
@f = split($sep, "a,b"); print join("|", @f), "\n";
$sep = " ";
@f = split($sep, "  a  b"); print join("|", @f), "\n";
$sep = ":";
@f = split($sep, " a:b"); print join("|", @f), "\n";
for ($i = 0; $i < 3; $i++) { $d = substr("-+.", $i, 1); @f = split("\\$d", "1-2+3.4"); print scalar(@f); }
print "\n";
@f = split("x", "axbxc"); print join("|", @f), "\n";
for ($i = 0; $i < 2; $i++) { $sep = $i ? ":" : " "; @f = split($sep, " a:b c"); print scalar(@f), "[$f[0]]"; }
print "\n";
--- stdout
a|b
a|b
 a|b
222
a|b|c
2[a:b]2[ a]
=== split of a number and a list of fields in list context
--- script
@f = split(/\./, 3.25); print join("|", @f), "\n";
print join("|", split(/-/, "p-q-r")), "\n";
print scalar(@f = split(/-/, "p-q-r")), "\n";
--- stdout
3|25
p|q|r
3
=== split into a list of places and into an array from $_
--- script
($a, $b) = split(/,/, "x,y,z"); print "$a $b\n";
($a, $b, @rest) = split(/,/, "1,2,3,4"); print "$a $b @rest\n";
($p, $q, $r) = split(' ', " only two "); print "$p|$q|", defined($r) ? "def" : "undef", "\n";
$_ = "  u v  w"; @f = split(' '); print scalar(@f), ":", join("|", @f), "\n";
$_ = " u v"; @f = split; print scalar(@f), ":", join("|", @f), "\n";
foreach $x ("a:b", "c:d") { @f = split(/:/, $x); print "$f[1]"; } print "\n";
--- stdout
x y
1 2 3 4
only|two|def
3:u|v|w
3:|u|v
bd
