# The special variables: what reading each one gives and what assigning it does.
=== $. counts the lines of the handle last read from
--- file in.txt
a
b
c
--- script
open(F, "in.txt"); $x = <F>; $x = <F>;
print "F $.\n";
open(G, "in.txt"); $x = <G>;
print "G $.\n";
$x = <F>;
print "F again $.\n";
$. = 10;
print "assigning does nothing: $.\n";
--- stdout
F 2
G 1
F again 3
assigning does nothing: 3
=== local($.) brings back the handle last read from with its count
--- file in.txt
a
b
c
--- script
open(F, "in.txt"); $x = <F>; $x = <F>;
sub inner { local($.); open(G, "in.txt"); $x = <G>; print "inner $.\n"; }
&inner;
print "after the sub $.\n";
{ local($.); open(H, "in.txt"); $x = <H>; $x = <H>; $x = <H>; print "block $.\n"; }
print "after the block $.\n";
eval { local($.); open(G, "in.txt"); $x = <G>; die "out\n"; };
print "after the eval $.\n";
--- stdout
inner 1
after the sub 2
block 3
after the block 2
after the eval 2
=== $/: a text of any length, "" for two newlines, undefined for the whole input
--- file in.txt
a
b

c
--- script
sub show { open(F, "in.txt"); @r = <F>; print scalar(@r), ":", join("|", @r), "\n"; }
$/ = "b\n"; &show;
$/ = ""; &show;
undef $/; &show;
$/ = "\n"; &show;
--- stdout
2:a
b
|
c

2:a
b

|c

1:a
b

c

4:a
|b
|
|c

=== the match variables read the last successful match
--- script
"hello world" =~ /(l+)o (w)(x)?/;
print "[$&] [$1] [$2] [", defined($3) ? "def" : "undef", "] [$+] [$`] [$']\n";
"abc" =~ /z(.)/;
print "after a failed match: [$&] [$1]\n";
"abcdefghijk" =~ /(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)/;
print "[$10] [$11]\n";
$_ = "x=1,y=2";
/(\w)=(\d),(\w)=(\d)/;
print "[$+] [$4]\n";
--- stdout
[llo w] [ll] [w] [undef] [w] [he] [orld]
after a failed match: [llo w] [ll]
[j] [k]
[2] [2]
=== $@ holds the message of the last eval, and is emptied by one that succeeds
--- script
eval { die "oops\n"; };
print "1: $@";
eval { die "no newline"; };
print "2: $@";
eval { 1; };
print "3: [$@]\n";
--- stdout
1: oops
2: no newline at test.vk line 3.
3: []
=== $! reads as the error number and its text at once
--- script
$! = 2;
print $! + 0, " ", "$!", "\n";
$! = 0;
print "[", $! + 0, "] [$!]\n";
open(F, "no-such-file") || print "open: ", $! + 0, "\n";
--- stdout
2 No such file or directory
[0] []
open: 2
=== $? is an unsigned 16-bit status
--- script
print "$?\n";
$? = 256; print "$?\n";
$? = 65537; print "$?\n";
$? = -1; print "$?\n";
--- stdout
0
256
1
65535
=== $[ $" $; $# and $* change how values are read and printed
--- script
$[ = 1; @a = (5, 6, 7); print "$a[1] $#a\n"; $[ = 0;
@l = (1, 2, 3); $" = ":"; print "@l\n";
$x{1, 2} = 3; ($k) = keys %x; print length($k), " ", join(",", split(/$;/, $k)), "\n";
$; = "+"; $y{1, 2} = 1; print keys %y, "\n";
print "[$#]\n"; $# = "%.2f"; print 3.14159, "\n"; $# = "";
$* = 2; print "$*\n";
$_ = "a\nb\n"; print /^b/ ? "multi-line\n" : "single\n"; $* = 0;
print /^b/ ? "multi-line\n" : "single\n";
--- stdout
5 3
1:2:3
3 1,2
1+2
[]
3.14
2
multi-line
single
=== the control-character variables
--- args
-i.orig
--- script
print "T\n" if $^T > 1000000;
$^T = 5; print "$^T\n";
print "$^W\n"; $^W = 1; print "$^W\n"; $^W = 0;
print $^X =~ /vesk$/ ? "X names the interpreter\n" : "X is $^X\n";
print "$^I\n"; undef $^I; print defined($^I) ? "defined\n" : "undefined\n";
$^I = ".bak"; print "$^I\n";
print "$^F\n"; $^F = 9; print "$^F\n";
print "$^P\n"; $^P = 1; print "$^P\n"; $^P = 0;
$^D = 7; print "$^D\n";
--- stdout
T
5
0
1
X names the interpreter
.orig
undefined
.bak
2
9
0
1
7
=== an uncaught die exits with 255 on a terminal or a file (probing the output leaves no error number)
--- requires script
--- file d.vk
print "a\n";
die "x";
--- args
-e 1
--- then
{vesk} d.vk >out.txt 2>&1 </dev/null; echo "to a file: $?"
script -qec "{vesk} d.vk" /dev/null </dev/null >/dev/null; echo "file: $?"
script -qec "{vesk} < d.vk" /dev/null </dev/null >/dev/null; echo "standard input: $?"
script -qec "{vesk} -e 'print -t STDOUT, qq(\n); die qq(x)'" /dev/null </dev/null >/dev/null; echo "-e: $?"
--- then-stdout
to a file: 255
file: 255
standard input: 255
-e: 255
=== numbers out of range reach special variables by the 32-bit rule
--- script
@a = (1, 2, 3); $#a = 4294967297; print "$#a @a\n";
$= = 1e20; print "$=\n";
$! = 1e30; print $! + 0, "\n";
--- stdout
1 1 2
1661992960
0
