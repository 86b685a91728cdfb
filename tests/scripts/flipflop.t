# The scalar range (flip-flop): "" while false, then 1, 2, 3 ... with "E0" on the last true
# value; constant ends are compared with the line number of the handle last read.

=== a range of conditions counts its true passes and marks the last one
--- script
for ($i = 1; $i <= 8; $i++) { $r = ($i == 3) .. ($i == 5); print "$i:[$r] "; }
print "\n";
--- stdout
1:[] 2:[] 3:[1] 4:[2] 5:[3E0] 6:[] 7:[] 8:[] 
=== both ends matching at once give 1E0, and the range can start again
--- script
for ($i = 1; $i <= 9; $i++) {
    $r = ($i % 4 == 1) .. ($i % 4 == 2 || $i == 5);
    print "[$r]";
}
print "\n";
$r = (1 == 1) .. (2 == 2); print "$r\n";
--- stdout
[1][2E0][][][1E0][][][][1]
1E0
=== a range as a loop condition
--- script
for ($i = 1; $i <= 7; $i++) { print $i if ($i == 2) .. ($i == 4); }
print "\n";
for ($i = 1; $i <= 7; $i++) { print $i unless ($i == 2) .. ($i == 4); }
print "\n";
--- stdout
234
1567
=== constant ends compare with the line number of the last read
--- script
while (<STDIN>) { print if 2 .. 4; }
--- stdin
one
two
three
four
five
six
--- stdout
two
three
four
=== the last value compares equal to its number
--- script
for ($i = 1; $i <= 3; $i++) { $r = ($i == 1) .. ($i == 3); $n = $r + 0; print "$r=$n "; }
print "\n";
--- stdout
1=1 2=2 3E0=3 
