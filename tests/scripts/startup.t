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
--- status
0
=== - names standard input
--- args
-w -
--- stdin
1;
=== -e lines make the script; the arguments after them are not taken as the script
--- args
-e 'print 1;' -e 'print 2, "@ARGV";' nosuch.vk
--- stdout nonl
12nosuch.vk
--- status
0
=== -e alone makes a script of one empty line
--- args
-e
=== letters after e are ignored
--- args
-eq 'print 1'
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
=== -i.bak and -n in separate arguments; -i takes the rest of its argument
--- args
-i.bak -n -i.bakn
--- stdin
1;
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
