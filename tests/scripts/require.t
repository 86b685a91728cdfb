# require and do FILE along @INC: %INC, loading once, the messages and hints for missing files,
# files that fail or return false, and the state put back after each.

=== require loads a library once from an @INC directory; do reads it every time
--- args
-I lib
--- file lib/mylib.vk
$loaded++;
print "loading mylib\n";
$libvar = "set";
1;
--- script
require "mylib.vk";
print "loaded=$loaded libvar=$libvar\n";
$r = require "mylib.vk";
print "again r=$r loaded=$loaded\n";
print "INC: $INC{'mylib.vk'}\n";
$d = do "mylib.vk";
print "do d=$d loaded=$loaded\n";
--- stdout
loading mylib
loaded=1 libvar=set
again r=1 loaded=1
INC: lib/mylib.vk
loading mylib
do d=1 loaded=2
=== a missing library: the message with each hint
--- script
eval { require "a.h"; };
print $@;
eval { require "a.vh"; };
print $@;
eval { require "a.vk"; };
print $@;
require "sys/nothere.h";
print "not reached\n";
--- stderr
Can't locate sys/nothere.h in @INC (change .h to .vh maybe?) (did you run h2vh?) at test.vk line 7.
--- stdout
Can't locate a.h in @INC (change .h to .vh maybe?) (did you run h2vh?) at test.vk line 1.
Can't locate a.vh in @INC (did you run h2vh?) at test.vk line 3.
Can't locate a.vk in @INC at test.vk line 5.
--- status
2
=== do of a missing file is undefined with $@ empty
--- script
$@ = "old";
$m = do "missing.vk";
print defined($m) ? "defined" : "undefined", " [$@]\n";
@l = do "missing.vk";
print "list: ", scalar(@l), "\n";
--- stdout
undefined []
list: 0
=== a library that returns false, dies or does not compile
--- args
-I lib
--- file lib/false.vk
$ran_false = 1;
0;
--- file lib/dies.vk
$before = "ran";
die "from dies";
--- file lib/bad.vk
$x = ;
1;
--- script
eval { require "false.vk"; };
print $@;
print "ran_false=$ran_false INC=[$INC{'false.vk'}]\n";
eval { require "dies.vk"; };
print $@;
print "before=$before\n";
eval { require "bad.vk"; };
print "bad: [$@]";
$f = do "false.vk";
print "do false: $f\n";
$g = do "dies.vk";
print defined($g) ? "defined" : "undefined", " $@";
print "still here\n";
--- stdout
false.vk did not return a true value at test.vk line 1.
ran_false=1 INC=[]
from dies at lib/dies.vk line 2.
before=ran
bad: [ at test.vk line 7.
]do false: 0
undefined from dies at lib/dies.vk line 2.
still here
--- stderr
syntax error in file lib/bad.vk at line 1, next 2 tokens "= ;"
=== a failed require outside an eval ends the script with the library's message
--- args
-I lib
--- file lib/dies.vk
$! = 0;
die "library failed\n";
--- script
print "start\n";
require "dies.vk";
print "not reached\n";
--- stdout
start
--- stderr
library failed
--- status
255
=== names beginning with "." or "/" are opened as given; "." in @INC is not shown in %INC
--- file lib/direct.vk
$direct++;
1;
--- file here.vk
$here++;
1;
--- script
require "./lib/direct.vk";
print "direct=$direct INC=$INC{'./lib/direct.vk'}\n";
eval { require "direct.vk"; };
print $@;
require "here.vk";
print "here=$here INC=$INC{'here.vk'}\n";
--- stdout
direct=1 INC=./lib/direct.vk
Can't locate direct.vk in @INC at test.vk line 3.
here=1 INC=here.vk
=== do of a file that returns true records it; its value in list context
--- file list.vk
(1, 2, 3);
--- script
@l = do "list.vk";
print "@l INC=$INC{'list.vk'}\n";
$s = do "list.vk";
print "$s\n";
--- stdout
1 2 3 INC=list.vk
3
=== a library sees the package of the statement that loads it, and changes of package stay inside
--- file pk.vk
$where = "set";
package other;
$inside = 1;
1;
--- script
package mine;
require "pk.vk";
print "mine: $mine'where other: $other'inside\n";
$here = "mine";
print "package kept: $mine'here\n";
--- stdout
mine: set other: 1
package kept: mine
=== a library defines subroutines and may redefine the one that loads it
--- file subs.vk
sub twice { $_[0] * 2; }
sub loader { "new loader"; }
1;
--- script
sub loader { do "subs.vk"; "old loader"; }
print &loader, "\n";
print &loader, "\n";
print &twice(21), "\n";
--- stdout
old loader
new loader
42
=== a library with its own evals and requires
--- args
-I lib
--- file lib/outer.vk
require "inner.vk";
$o = eval 'eval "die 1"; $inner + 1';
1;
--- file lib/inner.vk
$inner = 41;
1;
--- script
require "outer.vk";
print "o=$o [$@]\n";
print join(",", sort keys %INC), "\n";
--- stdout
o=42 [1 at (eval) line 1.
]
inner.vk,outer.vk
=== require with the name in $_
--- file dflt.vk
$dflt = "loaded";
1;
--- script
$_ = "dflt.vk";
require;
print "$dflt $INC{'dflt.vk'}\n";
--- stdout
loaded dflt.vk
=== the early ways out put back the current command and keep the statement's temporaries
--- file once.vk
1;
--- script
require "once.vk";
print "a" . (require "once.vk") . "b" . (do "missing.vk") . "c\n";
eval { die "here"; };
print $@;
$x = do "missing.vk";
die "there";
--- stdout
a1bc
here at test.vk line 3.
--- stderr
there at test.vk line 6.
--- status
2
=== a library's first line naming another program is only a comment
--- file tool.vk
#!/bin/echo this must not run
$tool = "loaded";
1;
--- script
require "tool.vk";
print "tool=$tool\n";
--- stdout
tool=loaded
=== the directories tried before the one holding the library leave no error number
--- args
-I nowhere -I lib
--- file lib/mylib.vk
1;
--- script
require "mylib.vk";
print $! + 0, "\n";
die "x";
--- stdout
0
--- stderr
x at test.vk line 3.
--- status
255
