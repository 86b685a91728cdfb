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
=== a mail-header parser reads the header as one paragraph and unfolds continued lines
--- script
$/ = "";
$header = <STDIN>;
$header =~ s/\n\s+/ /g;
foreach (split(/\n/, $header)) {
    next unless /^([\w-]+):\s*(.*)/;
    ($name = $1) =~ tr/A-Z/a-z/;
    $h{$name} = defined($h{$name}) ? "$h{$name}, $2" : $2;
}
foreach $k (sort keys %h) { print "$k=[$h{$k}]\n"; }
$/ = "\n";
@body = <STDIN>;
print scalar(@body), " body lines, the first [", $body[0] eq "\n" ? "empty" : $body[0], "]\n";
--- stdin
From: ann@example.com
Subject: a long
   folded subject
Received: one
Received: two

Hello

Bye
--- stdout
from=[ann@example.com]
received=[one, two ]
subject=[a long folded subject]
3 body lines, the first [Hello
]
=== a CSV to HTML converter with quoted fields, doubled quotes and escaping
--- script
sub esc { local($s) = @_; $s =~ s/&/&amp;/g; $s =~ s/</&lt;/g; $s =~ s/>/&gt;/g; $s; }
sub fields {
    local($line) = @_;
    local(@f, $f);
    while (length($line)) {
        if ($line =~ s/^"(([^"]|"")*)"(,|$)//) {
            ($f = $1) =~ s/""/"/g;
            push(@f, $f);
        } elsif ($line =~ s/^([^,]*)(,|$)//) {
            push(@f, $1);
        } else { last; }
    }
    @f;
}
print "<table>\n";
$tag = "th";
while (<STDIN>) {
    chop;
    @f = &fields($_);
    grep($_ = "<$tag>" . &esc($_) . "</$tag>", @f);
    print "<tr>", join("", @f), "</tr>\n";
    $tag = "td";
}
print "</table>\n";
--- stdin
name,qty,note
"Smith, J",3,
"say ""hi""",<b>,a & b
--- stdout
<table>
<tr><th>name</th><th>qty</th><th>note</th></tr>
<tr><td>Smith, J</td><td>3</td></tr>
<tr><td>say "hi"</td><td>&lt;b&gt;</td><td>a &amp; b</td></tr>
</table>
