# die, warn, exit and dump with their messages and exit statuses; defined, undef and reset of
# scalars.

=== die adds the script position unless the message ends in a newline
--- script
$x = 1;
$y = 2;
die "x";
--- stderr
x at test.vk line 3.
--- status
255
=== die with a newline prints only the message
--- script
die "stopped here\n";
--- stderr
stopped here
--- status
255
=== die joins a list and an empty message becomes "Died"
--- script
$n = 3;
die "a", "b", $n if $n == 4;
die "a", "b", $n;
--- stderr
ab3 at test.vk line 3.
--- status
255
=== an empty die
--- script
$e = "";
die $e;
--- stderr
Died at test.vk line 2.
--- status
255
=== the exit status of die is the error number, else $? shifted down
--- script
$! = 2;
die "with an error number";
--- stderr
with an error number at test.vk line 2.
--- status
2
=== the exit status of die from the child status
--- script
$? = 768;
die "child";
--- stderr
child at test.vk line 2.
--- status
3
=== warn goes on, with the same position rules
--- script
warn "first";
warn "second\n";
$e = "";
warn $e;
warn "a", "b";
print "still running\n";
--- stdout
still running
--- stderr
first at test.vk line 1.
second
Warning: something's wrong at test.vk line 4.
ab at test.vk line 5.
=== exit ends the run with its status, the output flushed
--- script
print "before\n";
exit 3;
print "after\n";
--- stdout
before
--- status
3
=== exit without a value, and statuses taken as 16-bit numbers
--- script
$s = 256;
exit $s if $ARGV[0] eq "a";
exit -1 if $ARGV[0] eq "b";
exit;
--- stdout
--- status
0
=== exit -1
--- script
exit -1;
--- status
255
=== dump aborts with status 3, without the clean-up of an exit
--- script
print "x";
dump;
--- stderr
abnormal program termination
--- status
3
=== defined and undef of scalars
--- script
print defined($x) ? "d" : "u";
$x = "";
print defined($x) ? "d" : "u";
$x = 0;
print defined($x) ? "d" : "u";
undef $x;
print defined($x) ? "d" : "u";
$r = undef($x);
print defined($r) ? "d" : "u";
print "[$x]\n";
$_ = "kept"; undef $_; print "$_\n";
$a[1] = 5; print defined($a[1]) ? "d" : "u", defined($a[7]) ? "d" : "u", "\n";
--- stdout
udduu[]
kept
du
=== reset empties the variables of the given first letters
--- script
$ax = 1; $ay = "two"; $bz = 3; $cc = 4;
reset 'a-b';
print "[$ax][$ay][$bz][$cc]\n";
--- stdout
[][][][4]
=== long handle names, long texts and long require names make whole messages
--- file in.txt
a
--- script
$h = "H" x 2000; open($h, "in.txt"); $x = <$h>; eval { die "x"; };
print length($@), " [", substr($@, 0, 24), "] [", substr($@, -12), "]\n";
$name = "n" x 3000; eval { die "cannot open $name: none\n"; }; print length($@), "\n";
eval { require "r" x 1500; }; print length($@), " [", substr($@, 0, 16), "] [", substr($@, -8), "]\n";
--- stdout
2032 [x at test.vk line 1, <HH] [HH> line 1.
]
3019
3552 [Can't locate rrr] [line 1.
]
=== a message names the handle last read from and its line count; ARGV's name is empty
--- file five.txt
1
2
3
4
5
--- script
open(FH, "five.txt");
while (<FH>) { }
warn "read";
close(FH);
warn "closed";
@ARGV = ("five.txt");
while (<>) { }
die "x";
--- stderr
read at test.vk line 3, <FH> line 5.
closed at test.vk line 5.
x at test.vk line 8, <> line 5.
--- status
255
