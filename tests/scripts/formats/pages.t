# Pages: the top-of-page format found through $^, NAME_TOP or "top", page numbers, form
# feeds between pages, the page variables, and $~ / $^ choosing formats.

=== 130 records on 60-line pages with a top-of-page format
--- script
open(OUT, ">report.txt") || die "cannot write";
for ($i = 1; $i <= 130; $i++) { write(OUT); }
select(OUT); print STDOUT "$% $- $=\n"; select(STDOUT);
close(OUT);
open(IN, "report.txt");
while (<IN>) {
    $n++;
    $ff++ if index($_, "\f") >= 0;
    print $n, (index($_, "\f") == 0 ? " ff " : " "), $_ if index($_, "Page") >= 0 || $n % 60 == 0;
}
print "$n lines, $ff form feeds\n";
format OUT_TOP =
Page @<<
$%
------
.
format OUT =
@>>>>
$i
.
--- stdout
3 44 60
1 Page 1
60    58
61 ff Page 2
120   116
121 ff Page 3
136 lines, 2 form feeds
=== the top format is printed before lines 1, 61 - t ... of the body
--- script
$= = 5;
for ($i = 1; $i <= 7; $i++) { write; }
format STDOUT_TOP =
== @ ==
$%
.
format STDOUT =
@<
$i
.
--- stdout
== 1 ==
1
2
3
4
== 2 ==
5
6
7
=== a format named "top" serves every handle without its own
--- script
$= = 3;
write; write; write;
print "[", $^, "] [", $~, "]\n";
format top =
top of page
.
format STDOUT =
body
.
--- stdout
top of page
body
body
top of page
body
[top] [STDOUT]
=== without any top format there are no page breaks
--- script
$= = 2;
write; write; write;
print "$% $-\n";
format STDOUT =
line
.
--- stdout
line
line
line
0 99999997
=== $~ and $^ switch the formats of the current output handle
--- script
$= = 100;
$~ = "ONE"; $^ = "HEAD"; write;
$~ = "TWO"; write;
$^ = "OTHER"; $- = 0; write;
print $~, " ", $^, "\n";
format HEAD =
head
.
format OTHER =
other
.
format ONE =
one
.
format TWO =
two
.
--- stdout
head
one
two
other
two
TWO OTHER
=== $% $= and $- can be set by the script
--- script
$= = 3; $% = 10;
write; write; write; write;
$- = -5; print "$-\n";
format STDOUT_TOP =
page @<<
$%
.
format STDOUT =
x
.
--- stdout
page 11
x
x
page 12
x
x
0
=== $^L is what a page break writes, a form feed at first
--- script
print ord($^L), "\n";
$= = 2; $^L = "<new page>\n";
write; write; write;
format STDOUT_TOP =
top
.
format STDOUT =
x
.
--- stdout
12
top
x
<new page>
top
x
<new page>
top
x
=== a record longer than a page makes $- negative, and the next page gets no form feed
--- script
$= = 3;
$m = "a\nb\nc\nd"; write; print "$-\n";
$m = "e"; write;
format STDOUT_TOP =
T @<
$%
.
format STDOUT =
@*
$m
.
--- stdout
T 1
a
b
c
d
-2
T 2
e
=== the form feed before every page after the first
--- script
$= = 2;
write; write;
format STDOUT_TOP =
T
.
format STDOUT =
x
.
--- stdout
T
x
T
x
