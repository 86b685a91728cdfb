# Whole small programs of the kinds scripts are written for, and the faults they once hit.

=== a recursive subroutine with a foreach loop resumes its own pass after the inner call
--- script
sub walk {
    local($d) = @_;
    local(@names) = ("a$d", "b$d");
    foreach $n (@names) {
        print "$d $n\n";
        &walk($d + 1) if $d < 2;
    }
}
&walk(0);
sub count {
    local($d) = @_;
    foreach $i (1, 2) { print "$d:$i "; &count($d + 1) if $d < 1; }
}
&count(0);
print "\n";
--- stdout
0 a0
1 a1
2 a2
2 b2
1 b1
2 a2
2 b2
0 b0
1 a1
2 a2
2 b2
1 b1
2 a2
2 b2
0:1 1:1 1:2 0:2 1:1 1:2 
