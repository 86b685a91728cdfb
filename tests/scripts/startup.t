# Start-up: switches, their messages and exit statuses, locating and opening the script, -x.
# (Statuses of fatal errors come from the error number left by the failing call: 2 for a
# missing file, else 255.)

=== -v prints the version text and exits 0
--- args
-v
--- stdout

This is vesk, version 4.0

$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $
Patch level: 19
Copyright (c) the authors of the Vesk language.
Port to the 16-bit personal-computer system by the Vesk porting group.
Enhancements for that system by the Tavrel server team.
Vesk may be copied only under the terms of the licence that comes
with its distribution; read it before passing copies on.
=== -v inside a cluster, after other switches
--- args
-wnv
--- stdout

This is vesk, version 4.0

$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $
Patch level: 19
Copyright (c) the authors of the Vesk language.
Port to the 16-bit personal-computer system by the Vesk porting group.
Enhancements for that system by the Tavrel server team.
Vesk may be copied only under the terms of the licence that comes
with its distribution; read it before passing copies on.
=== an unknown switch letter
--- args
-q
--- stderr
Unrecognized switch: -q.
--- status
255
=== an unknown letter in a cluster quotes the rest of the argument
--- args
'-wlq5 x'
--- stderr
Unrecognized switch: -q5 x.
--- status
255
=== letters the command line takes itself are unknown there when the scanner meets them
--- args
-sSPX
--- stderr
Unrecognized switch: -X.
--- status
255
=== a script that does not exist
--- args
nosuch.vk a b
--- stderr
Can't open vesk script "nosuch.vk": No such file or directory
--- status
2
=== a directory is not a script
--- file sub/x
x
--- args
sub
--- stderr
Can't open vesk script "sub": Is a directory
--- status
21
=== -- ends the switches: -x is the script name
--- args
-w -- -x
--- stderr
Can't open vesk script "-x": No such file or directory
--- status
2
=== an argument after the script name is not a switch
--- script
1;
--- after
-q -z
--- status
0
=== with no script name and standard input redirected the script is read from it
--- stdin
print "hi\n";
--- stdout
hi
=== - names standard input; the arguments after it are the script's
--- args
-w - a b
--- stdin
print join(",", @ARGV), "\n";
--- stdout
a,b
=== -e lines make the script; the arguments after them are not taken as the script
--- args
-e 'print 1;' -e 'print 2, ":", join(",", @ARGV), "\n";' nosuch.vk b
--- stdout
12:nosuch.vk,b
=== -e alone makes a script of one empty line
--- args
-e
=== letters after e are ignored
--- args
-eq 'print 1;'
--- stdout nonl
1
=== the -e file lands in TMP (a fatal error still removes it)
--- file tmp/keep
x
--- env
TMP={dir}/tmp
--- args
-x -e 'no line starts the script here'
--- stderr
No Vesk script found in input
--- status
255
--- check tmp/keep
x
=== -I takes the directory from the argument or the next one; last -I is ignored
--- args
-Ia -I b -I
--- stdin
1;
=== -i takes the rest of its argument as the in-place extension
--- args
-i.bak -i.bakn -e 'print $^I, "\n";'
--- stdout
.bakn
=== without -i there is no in-place extension
--- args
-e 'print defined($^I) ? "on\n" : "off\n";'
--- stdout
off
=== -D warns and skips its digits
--- args
-D15w
--- stderr
Recompile vesk with -DDEBUGGING to use -D switch
--- stdin
1;
=== -0, -00, -0777 and -l forms are accepted
--- args
-0 -00 -0777 -l -l015 -l0101 -0l -00l
--- stdin
1;
=== -x without a #! line
--- args
-x
--- script
this is not a script
nor is this
--- stderr
No Vesk script found in input
--- status
255
=== -x skips to the #! line; a line without vesk does not count
--- args
-x
--- script
garbage
#!/bin/sh -v
#!/usr/bin/vesk
print 1;
--- stdout nonl
1
=== -x takes the switches on the #! line
--- args
-x
--- script
garbage
#!/usr/bin/vesk -l
print "a";
--- stdout
a
=== -x runs the switches of the #! line
--- args
-x
--- script
mail header
#!/usr/bin/vesk -wv
--- stdout

This is vesk, version 4.0

$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $
Patch level: 19
Copyright (c) the authors of the Vesk language.
Port to the 16-bit personal-computer system by the Vesk porting group.
Enhancements for that system by the Tavrel server team.
Vesk may be copied only under the terms of the licence that comes
with its distribution; read it before passing copies on.
=== a blank ends the #! cluster: later switches are not taken
--- args
-x
--- script
#!/bin/vesk -w -v
1;
=== -e on the #! line is meaningless
--- args
-x
--- script
#!/bin/vesk -e
--- stderr
Switch meaningless after -x: -e.
--- status
255
=== a message about the #! line quotes the cluster only up to the blank
--- args
-x
--- script
#!/bin/vesk -wqz -n
--- stderr
Switch meaningless after -x: -qz.
--- status
255
=== -I on the #! line needs its directory in the same cluster
--- args
-x
--- script
#!/bin/vesk -I -w
--- stderr
No space allowed after -I.
--- status
255
=== -I on the #! line takes text up to the blank and ends the cluster
--- args
-x
--- script
#!/bin/vesk -Ilib -v
1;
=== -x with a directory changes to it
--- file sub/here
x
--- args
-xsub
--- script
#!vesk
--- status
0
=== -x with a directory that does not exist
--- args
-xnodir
--- script
#!vesk
--- stderr
Can't chdir to nodir.
--- status
2
=== -x with a drive letter: C: is this host's drive, another one cannot be selected
--- args
-xc:
--- script
#!vesk

=== -x with a drive that does not exist
--- args
-xQ:sub
--- script
#!vesk
--- stderr
Can't chdir to Q:sub.
--- status
19
=== -S finds the script along PATH
--- file bin/found.vk
#!vesk -v
--- env
PATH={dir}/none;{dir}/bin
--- args
-S -x found.vk
--- stdout

This is vesk, version 4.0

$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $
Patch level: 19
Copyright (c) the authors of the Vesk language.
Port to the 16-bit personal-computer system by the Vesk porting group.
Enhancements for that system by the Tavrel server team.
Vesk may be copied only under the terms of the licence that comes
with its distribution; read it before passing copies on.
=== -S prefers a script in the current directory
--- file bin/found.vk
#!vesk -v
--- file found.vk
no script line here
--- env
PATH={dir}/bin
--- args
-Sx found.vk
--- stderr
No Vesk script found in input
--- status
255
=== -S with MKSARGS set searches only PATH
--- file bin/found.vk
#!vesk -v
--- file found.vk
no script line here
--- env
PATH={dir}/bin/
MKSARGS=1
--- args
-Sx found.vk
--- stdout

This is vesk, version 4.0

$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $
Patch level: 19
Copyright (c) the authors of the Vesk language.
Port to the 16-bit personal-computer system by the Vesk porting group.
Enhancements for that system by the Tavrel server team.
Vesk may be copied only under the terms of the licence that comes
with its distribution; read it before passing copies on.
=== -S that finds nothing
--- env
PATH={dir}/bin;{dir}
--- args
-S nothere.vk
--- stderr
Can't execute nothere.vk.
--- status
2
=== -S does not search for a name with a directory part
--- env
PATH={dir}/bin
--- file bin/x.vk
1;
--- args
-S ./x.vk
--- stderr
Can't open vesk script "./x.vk": No such file or directory
--- status
2
=== the script name is $0
--- script
print $0, "\n";
--- stdout
test.vk
=== the script name names the script in messages
--- script

die "stop";
--- stderr
stop at test.vk line 2.
--- status
255
=== the -e script is a fresh file in TMP, removed before the script runs
--- file tmp/keep
x
--- env
TMP={dir}/tmp
--- args
-e 'print substr($0, 0, length($ENV{"TMP"}) + 3) eq $ENV{"TMP"} . "/vk" ? "in TMP\n" : "elsewhere\n";' -e 'print length($0) - length($ENV{"TMP"}), "\n";'
--- stdout
in TMP
9
=== -s turns leading -name and -name=value arguments into variables up to --
--- script
print $foo, " ", $bar, " ", join(",", @ARGV), "\n";
--- args
-s
--- after
-foo -bar=3 -- -baz x
--- stdout
1 3 -baz,x
=== -s stops at a lone -, which stays an argument
--- script
print $foo, " ", join(",", @ARGV), "\n";
--- args
-s
--- after
-foo=a=b - x
--- stdout
a=b -,x
=== without -s the arguments stay arguments
--- script
print defined($foo) ? "set" : "unset", " ", join(",", @ARGV), "\n";
--- after
-foo x
--- stdout
unset -foo,x
=== @INC: the -I directories, then VESKLIB's entries, then the two built-in ones
--- env
VESKLIB=b;;c;
--- args
-I a -Id -e 'print join(" ", @INC), "\n";'
--- stdout
a d b c /usr/local/lib/vesk .
=== path lists also take this host's ":" between entries
--- file bin/found.vk
print "found\n";
--- env
PATH={dir}/none:{dir}/bin
--- args
-S found.vk
--- stdout
found
=== VESKLIB entries separated by ":"
--- env
VESKLIB=b::c
--- args
-e 'print join(" ", @INC), "\n";'
--- stdout
b c /usr/local/lib/vesk .
=== a VESKLIB without entries adds nothing
--- env
VESKLIB=;;
--- args
-e 'print join(" ", @INC), "\n";'
--- stdout
/usr/local/lib/vesk .
=== -c checks the script without running it
--- args
-c
--- script
print "ran\n";
--- stderr
test.vk syntax OK
=== -c on a script with errors
--- args
-c
--- script
$x = ;
--- stderr
syntax error in file test.vk at line 1, next 2 tokens "= ;"
test.vk had compilation errors.
--- status
255
=== compilation errors stop the run
--- script
print "ran\n";
$x = ;
--- stderr
syntax error in file test.vk at line 2, next 2 tokens "= ;"
Execution of test.vk aborted due to compilation errors.
--- status
255
=== -u ends after compiling with status 3
--- args
-u
--- script
print "ran\n";
--- status
3
=== -w names the variables used only once, upper case first
--- args
-w
--- script
$zed = 1;
$Alpha = 2;
$twice = 1;
print $twice;
--- stdout nonl
1
--- stderr
Possible typo: "Alpha" at test.vk line 2.
Possible typo: "zed" at test.vk line 1.
=== -l chops input and ends every print with the separator
--- args
-l -e 'print "a"; print "b";'
--- stdout
a
b
=== -l with an octal code; -0 before -l sets what -l copies
--- args
-l0101 -e 'print "a";' -e 'print "b";'
--- stdout nonl
aAbA
=== -l copies the separator -0 set before it
--- args
-0102 -l -e 'print "a";'
--- stdout nonl
aB
=== the record separators the switches set
--- script
print length($/), ord($/), " ";
--- args
-0
--- stdout nonl
10 
=== -00 is paragraph mode and -0777 reads everything at once
--- args
-00 -e 'print length($/), " ";' -e 'print ord($/), "\n";'
--- stdout
2 10
=== -0777 leaves $/ empty without turning it into paragraph mode
--- args
-0777 -e 'print length($/), "\n";'
--- stdout
0
=== start-up values: $] $; $: and $$
--- script
print $], "\n";
print $] == 4.019 ? "number ok\n" : "number wrong\n";
print ord($;), " ", length($:), " ", $$ > 0 ? "pid" : "no pid", "\n";
--- stdout
$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $
Patch level: 19

number ok
28 3 pid
=== %ENV holds the environment, names case-sensitive; an A=B=C entry keeps B=C
--- env
VESK_T=upper
vesk_t=lower
VESK_EQ=B=C
--- args
-e 'print $ENV{"VESK_T"}, " ", $ENV{"vesk_t"}, " ", $ENV{"VESK_EQ"}, "\n";'
--- stdout
upper lower B=C
=== TMPDIR stands for TMP when TMP is unset
--- env
TMPDIR=/var/tmp
--- args
-e 'print $ENV{"TMP"}, "\n";'
--- stdout
/var/tmp
=== %SIG handler names go to main unless qualified; ALARM is not a signal name
--- script
$SIG{"INT"} = "handler";
$SIG{"QUIT"} = "other'h";
$SIG{"ALARM"} = "h";
print $SIG{"INT"}, " ", $SIG{"QUIT"}, "\n";
--- stdout
main'handler other'h
--- stderr
No such signal: SIGALARM at test.vk line 3.
=== the ids read 0
--- script
print $<, $>, $(, $), "\n";
--- stdout
0000
=== setting a user id this host cannot take is fatal, 0 it can
--- script
$< = 0;
$> = 0;
$< = 5;
--- stderr
setruid() not implemented at test.vk line 3.
--- status
255
=== setting a group id outside a list assignment is fatal
--- script
$( = 0;
--- stderr
setrgid() not implemented at test.vk line 1.
--- status
255
=== -P runs the library's preprocessor script on the source and reads its output
--- file lib/doscpp.vk
while (<>) { next if /^#if/; s/SHOUT/print/; print; }
--- file prog.vk
#if 0
SHOUT "preprocessed\n";
# 10 "orig.vk"
die "here";
--- env
VESKLIB=lib
--- args
-P prog.vk
--- stdout
preprocessed
--- stderr
here at orig.vk line 10.
--- status
255
=== -P with a script name that holds shell syntax passes it as one word
--- file lib/doscpp.vk
print "print \"$ARGV[0]\\n\";\n";
--- env
VESKLIB=lib
--- args
-P 'x; echo injected'
--- stdout
x; echo injected
=== stdin, stdout and stderr share the state of STDIN, STDOUT and STDERR
--- stdin
a
b
--- script
$x = <stdin>;
$y = <STDIN>;
print "$x$y$.\n";
print stdout "o\n";
print STDOUT "O\n";
print stderr "e\n";
print STDERR "E\n";
--- stdout
a
b
2
o
O
--- stderr
e
E
