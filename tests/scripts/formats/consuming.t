# ^ fields take the text they show from their variable: breaks after the characters of $:,
# words split when longer than the field, "...", ~ and ~~ lines, and the targets they accept.

=== a ^ field breaks after a space and leaves the rest in its variable
--- script
$t = "the quick brown fox";
format STDOUT =
^<<<<<<<<<
$t
.
write; print "[$t]\n";
--- stdout
the quick
[brown fox]
=== a hyphen allows a break after it and stays on the first line
--- script
$t = "a well-known fact";
format STDOUT =
^<<<<<<<
$t
.
write; print "[$t]\n";
--- stdout
a well-
[known fact]
=== a word longer than the field is split
--- script
$t = "abcdefghijkl mn";
format STDOUT =
^<<<<|
$t
.
write; print "[$t]\n";
--- stdout
abcde|
[fghijkl mn]
=== $: sets the break characters
--- script
$: = ",";
$t = "aa,bbb,c";
format STDOUT =
^<<<<|
$t
.
write; print "[$t]\n";
--- stdout
aa,  |
[bbb,c]
=== ~~ consumes a paragraph line by line
--- script
$p = "Formats fill a paragraph line by line until its text runs out.";
format STDOUT =
Text: ^<<<<<<<<<<<<<<<<
      $p
~~    ^<<<<<<<<<<<<<<<<
      $p
-- end
.
write; print "[$p]\n";
--- stdout
Text: Formats fill a
      paragraph line by
      line until its
      text runs out.
-- end
[]
=== a newline in the value flows on; a value that starts with one leaves a ~~ line at once
--- script
$v = "one\ntwo three";
format STDOUT =
~~^<<<<<<<<
$v
.
write; print "[$v]\n";
$v = "a\n\nb"; write; print "[$v]\n";
$v = "\nb"; write; print "[$v]\n";
--- stdout
  one
  two three
[]
  a
  b
[]
[b]
=== ... ends a left ^ field whose value goes on
--- script
format STDOUT =
[^<<<<<<...]
$t
.
$t = "one two three four"; write; print "[$t]\n";
$t = "abcdefghijklmnop"; write; print "[$t]\n";
$t = "short"; write; print "[$t]\n";
$t = "abc\n"; write; print "[$t]\n";
--- stdout
[one two...]
[three four]
[abcdefg...]
[klmnop]
[short     ]
[]
[abc       ]
[]
=== ... in a field of three
--- script
format STDOUT =
[^<.]
$t
.
$t = "abcdef"; write; print "[$t]\n";
--- stdout
[...]
[def]
=== right and centred ^ fields
--- script
format STDOUT =
[^>>>>>>][^||||||]
$a, $b
.
$a = "one two three"; $b = "four five six"; write; print "[$a][$b]\n";
--- stdout
[one two][ four  ]
[three][five six]
=== array and hash elements are ^ targets, constant subscripts too
--- script
$a[0] = "alpha beta"; $a[1] = "one two"; $h{k} = "gamma delta"; $i = 1;
format STDOUT =
^<<<<< ^<<<<< ^<<<
$a[0], $h{k}, $a[$i]
.
write; print "[$a[0]][$h{k}][$a[1]]\n";
--- stdout
alpha  gamma  one
[beta][delta][two]
=== a ^ field over an undefined or numeric variable
--- script
$n = 12345;
format STDOUT =
[^<<][^<<]
$n, $u
.
write; print "[$n]\n";
--- stdout
[123][   ]
[45]
=== a ~ line that comes out blank is neither printed nor counted
--- script
format STDOUT_TOP =
TOP
.
format STDOUT =
a
~ @<<<
$x
b ~
.
$= = 10;
$x = ""; write; print "$-\n";
$x = "x"; write; print "$-\n";
--- stdout
TOP
a
b
7
a
  x
b
4
=== ~~ over fields that never come out blank prints them once
--- script
format STDOUT =
~~ @<<<
$x
~~^<<< @<
$p, $q
.
$x = "x"; $p = "aaa bbb"; $q = "q"; write;
--- stdout
   x
  aaa  q
  bbb  q
=== a ~~ line that cannot end is stopped at the record limit
--- script
$b = "ab " x 20000;
write;
print "not reached\n";
format STDOUT =
~~^<<< @<<<
$b, $b
.
--- stderr
Format record too long at test.vk line 2.
--- status
255
