# Report fields filled from values: the text fields with short, exact and long values,
# numbers, multi-line fields, tabs, literal lines and the trailing blanks of a line.

=== left, right and centred fields with short, exact and long values
--- script
push(@v, "ab", "abcd", "abcdefgh");
format STDOUT =
[@<<<][@>>>][@|||][@||||]
$x, $x, $x, $x
.
for ($i = 0; $i < 3; $i++) { $x = $v[$i]; write; }
--- stdout
[ab  ][  ab][ ab ][  ab ]
[abcd][abcd][abcd][ abcd]
[abcd][abcd][abcd][abcde]
=== a field at the end of its line gets no trailing spaces
--- script
format STDOUT =
@<<<<<<<
$x
@|||||
$x
Name: @<<<<<<   
$x
@>>>>>
$x
.
$x = "ab"; write;
--- stdout
ab
  ab
Name: ab
    ab
=== a one-character field and an empty value
--- script
format STDOUT =
(@)(@<<)
$a, $b
.
$a = "xyz"; $b = ""; write;
--- stdout
(x)(   )
=== numeric fields: rounding, padding, cutting and undefined values
--- script
format STDOUT =
[@##.##][@###][@.##][^##][@##][^###.#]
$pi, $big, $pi, $none, $neg, $half
.
$pi = 3.14159; $big = 12345; $neg = -7.6; $half = "2.26"; write;
$pi = 1e300; $big = -1; $half = undef; write;
--- stdout
[  3.14][1234][3.14][   ][ -8][   2.3]
[100000][  -1][1000][   ][ -8][      ]
=== a numeric @ field shows 0 for an undefined value
--- script
format STDOUT =
[@##.#][@#]
$u, $t
.
$t = "12abc"; write;
--- stdout
[  0.0][12]
=== @* prints every line of its value and ends the last one
--- script
format STDOUT =
Text:
@*
$m
end
.
$m = "one\ntwo"; write;
$m = "one\ntwo\n"; write;
$m = ""; write;
--- stdout
Text:
one
two
end
Text:
one
two
end
Text:
end
=== @* after literal text, with an empty value too
--- script
format STDOUT =
Note: @*
$m
--
.
$m = "first\nsecond"; write;
$m = ""; write;
--- stdout
Note: first
second
--
Note:
--
=== a tab prints as a space and an @ field's variable keeps it; text after @* is not written
--- script
format STDOUT =
[@<<<<<<][@>>>>>>][@*]
$t, $t, $t
.
$t = "a\tb"; write;
print length($t), " ", index($t, "\t"), "\n";
--- stdout
[a b    ][    a b][a	b
3 1
=== literal lines, comment lines and blank lines of a format
--- script
format STDOUT =
# a comment line is not printed
just text

   indented   
.
write;
print "|\n";
--- stdout
just text

   indented
|
=== a values line without commas
--- script
format STDOUT =
@<< @<< @<<
$a $b  $c
.
$a = 1; $b = 2; $c = 3; write;
--- stdout
1   2   3
=== values are expressions, compiled once at first use
--- script
format STDOUT =
@>>>> @<<<<<<<
$n * 2, "n=" . $n
.
for ($n = 1; $n <= 3; $n++) { write; }
--- stdout
    2 n=1
    4 n=2
    6 n=3
=== a symbol entry, and a copy of one, show as print shows them
--- script
$g = *x;
write;
format STDOUT =
[@<<<<<<<<][@<<<<<<<<<<]
*x, $g
.
--- stdout
[*main'x  ][*main'x    ]
