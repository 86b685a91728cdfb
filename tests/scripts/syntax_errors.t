# Scripts that do not compile under -c: each message with its line and the position it names,
# then the closing message; and the errors that end the compilation at once.

=== a missing operand names the next two tokens
--- args
-c
--- script
$x = ;
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "= ;"
test.vk had compilation errors.
--- status
255

=== errors on several lines are all reported
--- args
-c
--- script
$x = 1 +;
$y = 2;
$z = 2 *;
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "+;"
syntax error in file test.vk at line 3, next 2 tokens "*;"
test.vk had compilation errors.
--- status
255

=== a missing semicolon is found at the next line's first token
--- args
-c
--- script
print 1
print 2;
--- stderr
syntax error in file test.vk at line 2, next token "print "
test.vk had compilation errors.
--- status
255

=== an unclosed block ends at EOF
--- args
-c
--- script
if ($x) { print 1;
--- stderr
syntax error in file test.vk at line 1, at EOF
test.vk had compilation errors.
--- status
255

=== an error on the last line of a multi-line string suggests a runaway string
--- args
-c
--- script
$a = 1;
print 'x
y' 3;
--- stderr
syntax error in file test.vk at line 3, next 2 tokens "y' 3"
  (Might be a runaway multi-line '' string starting on line 2)
test.vk had compilation errors.
--- status
255

=== a constant on the left of an assignment
--- args
-c
--- script
1 = 2;
--- stderr
Illegal item (SINGLE) as lvalue in file test.vk at line 1, next 2 tokens "2;"
test.vk had compilation errors.
--- status
255

=== each constant of a list on the left is reported
--- args
-c
--- script
$x = (1,2) = 3;
--- stderr
Illegal item (SINGLE) as lvalue in file test.vk at line 1, next 2 tokens "3;"
Illegal item (SINGLE) as lvalue in file test.vk at line 1, next 2 tokens "3;"
test.vk had compilation errors.
--- status
255

=== two barewords in a row
--- args
-c
--- script
foo bar baz;
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "foo bar"
test.vk had compilation errors.
--- status
255

=== an unbalanced parenthesis
--- args
-c
--- script
$x = 1 ) ;
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "1 )"
test.vk had compilation errors.
--- status
255

=== a subroutine needs a name
--- args
-c
--- script
sub { }
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "sub {"
test.vk had compilation errors.
--- status
255

=== using is a word no statement accepts
--- args
-c
--- script
using x;
--- stderr
syntax error in file test.vk at line 1, next token "using"
test.vk had compilation errors.
--- status
255

=== an else after a loop
--- args
-c
--- script
while ($x) { $x--; } else { print 1; }
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "} else"
test.vk had compilation errors.
--- status
255

=== an elsif after a bare block
--- args
-c
--- script
{ print 1; } elsif ($x) { print 2; }
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "} elsif"
test.vk had compilation errors.
--- status
255

=== a bad octal digit is reported where the number is read
--- args
-c
--- script
$x = 08;
$y = 1;
--- stderr
Illegal octal digit in file test.vk at line 1, next 2 tokens "$x ="
test.vk had compilation errors.
--- status
255

=== a constant division by zero
--- args
-c
--- script
$x = 3 / 0;
--- stderr
Illegal division by constant zero in file test.vk at line 1, next 2 tokens "0;"
test.vk had compilation errors.
--- status
255

=== a modifier line with two terms
--- args
-c
--- script
print $x
    if 1 2;
--- stderr
syntax error in file test.vk at line 2, next 2 tokens "1 2"
test.vk had compilation errors.
--- status
255

=== the tenth error ends the compilation
--- args
-c
--- script
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
$x = ;
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "= ;"
syntax error in file test.vk at line 2, next 2 tokens "= ;"
syntax error in file test.vk at line 3, next 2 tokens "= ;"
syntax error in file test.vk at line 4, next 2 tokens "= ;"
syntax error in file test.vk at line 5, next 2 tokens "= ;"
syntax error in file test.vk at line 6, next 2 tokens "= ;"
syntax error in file test.vk at line 7, next 2 tokens "= ;"
syntax error in file test.vk at line 8, next 2 tokens "= ;"
syntax error in file test.vk at line 9, next 2 tokens "= ;"
syntax error in file test.vk at line 10, next 2 tokens "= ;"
test.vk has too many errors.
--- status
255

=== an unterminated string ends the compilation
--- args
-c
--- script
$x = 1;
$y = "abc
--- stderr
EOF in string at test.vk line 2.
--- status
255

=== an unterminated here-document
--- args
-c
--- script
print <<EOT;
abc
--- stderr
EOF in string at test.vk line 1.
--- status
255

=== an unknown modifier after a substitution starts a q string
--- args
-c
--- script
s/a/b/q;
--- stderr
EOF in string at test.vk line 1.
--- status
255

=== a malformed constant pattern
--- args
-c
--- script
$x = /a(/;
--- stderr
/a(/: unmatched () in regexp at test.vk line 1.
--- status
255
