# Hashes bound to dbm databases: the binding, the cache in front of the file, and the file's
# contents on every way out.
=== stored elements come back after closing and binding again
--- script
print dbmopen(%h, 'db', 0644), "\n";
$h{'one'} = 1;
$h{'two'} = 'deux';
$h{'two'} = 'zwei';
$h{'num'} = 3.5 * 2;
dbmclose(%h);
print defined($h{'one'}) ? "cached\n" : "cache cleared\n";
print dbmopen(%g, 'db', 0644), "\n";
print "$g{'one'} $g{'two'} $g{'num'}\n";
print defined($g{'three'}) ? "three\n" : "no three\n";
--- stdout
1
cache cleared
1
1 zwei 7
no three
=== keys and values may hold NUL bytes
--- script
dbmopen(%h, 'db', 0600);
$h{"ab"} = "two";
$h{"ab\0"} = "three\0bytes";
$h{"\0"} = "";
dbmclose(%h);
dbmopen(%h, 'db', 0600);
print $h{"ab"}, "|", length($h{"ab\0"}), "|", $h{"ab\0"} eq "three\0bytes" ? "same" : "differs";
print "|", defined($h{"\0"}) ? "empty is stored" : "lost", "\n";
--- stdout
two|11|same|empty is stored
=== mode -1 never creates the database
--- script
$r = dbmopen(%h, 'absent', -1);
print "answer <$r>\n";
$h{'k'} = 'v';
print "plain hash: $h{'k'}\n";
--- then
ls
--- then-stdout
test.vk
--- stdout
answer <0>
plain hash: v
=== an undefined mode also only opens an existing database
--- script
print dbmopen(%h, 'db', undef), "\n";
print dbmopen(%h, 'db', 0644), "\n";
$h{'x'} = 'y';
dbmclose(%h);
print dbmopen(%h, 'db', undef), " $h{'x'}\n";
--- stdout
0
1
1 y
=== the database named by a variable's value, and by a mode given as text
--- script
$name = 'db';
dbmopen(%h, $name, '420');
$h{'a'} = 'b';
dbmclose(%h);
dbmopen(%h, "d" . "b", -1);
print $h{'a'}, "\n";
--- stdout
b
=== deleting a key that was never read deletes it in the file and gives its value
--- script
dbmopen(%h, 'db', 0644);
$h{'keep'} = 'k';
$h{'gone'} = 'g';
dbmclose(%h);
dbmopen(%h, 'db', 0644);
$old = delete $h{'gone'};
print defined($old) ? "old <$old>\n" : "nothing\n";
$none = delete $h{'never'};
print defined($none) ? "old <$none>\n" : "nothing\n";
dbmclose(%h);
dbmopen(%h, 'db', 0644);
print defined($h{'gone'}) ? "still there\n" : "deleted\n";
print "$h{'keep'}\n";
--- stdout
old <g>
nothing
deleted
k
=== deleting a key in a hash bound for the first time reaches the file
--- script
dbmopen(%h, 'db', 0644);
$h{'gone'} = 1;
dbmclose(%h);
dbmopen(%fresh, 'db', 0644);
delete $fresh{'gone'};
dbmclose(%fresh);
dbmopen(%other, 'db', 0644);
print defined($other{'gone'}) ? "still there\n" : "deleted\n";
--- stdout
deleted
=== deleting a cached key gives its value and removes it from the file
--- script
dbmopen(%h, 'db', 0644);
$h{'a'} = 'apple';
print "read $h{'a'}\n";
print "deleted ", delete $h{'a'}, "\n";
print defined($h{'a'}) ? "still\n" : "gone\n";
--- stdout
read apple
deleted apple
gone
=== binding a bound hash again closes the first database
--- script
dbmopen(%h, 'first', 0644);
$h{'which'} = 'first';
dbmopen(%h, 'second', 0644);
print defined($h{'which'}) ? "stale $h{'which'}\n" : "nothing of the first\n";
$h{'which'} = 'second';
dbmclose(%h);
dbmopen(%a, 'first', -1);
dbmopen(%b, 'second', -1);
print "$a{'which'} $b{'which'}\n";
--- stdout
nothing of the first
first second
=== binding a hash forgets what it held before
--- script
$h{'old'} = 'ordinary';
dbmopen(%h, 'db', 0644);
print defined($h{'old'}) ? "kept\n" : "forgotten\n";
--- stdout
forgotten
=== assignment operators and increments write through
--- script
dbmopen(%h, 'db', 0644);
$h{'s'} = 'ab';
$h{'s'} .= 'cd';
$h{'n'} = 5;
$h{'n'} += 10;
$h{'n'}++;
dbmclose(%h);
dbmopen(%h, 'db', 0644);
print "$h{'s'} $h{'n'}\n";
--- stdout
abcd 16
=== closing a hash that is not bound warns under -w
--- args
-w
--- script
dbmclose(%never); dbmclose(%never);
dbmopen(%h, 'db', 0644);
dbmclose(%h);
dbmclose(%h);
print "done\n";
--- stderr
Close on unopened dbm file at test.vk line 1.
Close on unopened dbm file at test.vk line 1.
Close on unopened dbm file at test.vk line 4.
--- stdout
done
=== closing a hash that is not bound is quiet without -w
--- script
dbmclose(%never);
print "done\n";
--- stdout
done
=== the cache stops growing at 64 buckets
--- script
dbmopen(%h, 'db', 0644);
for ($i = 0; $i < 600; $i++) { $h{$i} = $i; }
$usage = %h;
print substr($usage, index($usage, '/')), "\n";
dbmclose(%h);
dbmopen(%h, 'db', 0644);
$sum = 0;
for ($i = 0; $i < 600; $i++) { $sum += $h{$i}; }
print "$sum\n";
$usage = %h;
print substr($usage, index($usage, '/')), "\n";
--- stdout
/64
179700
/64
=== an ordinary hash still doubles past 64 buckets
--- script
for ($i = 0; $i < 600; $i++) { $h{$i} = $i; }
$usage = %h;
print substr($usage, index($usage, '/')) ne '/64' ? "grew\n" : "capped\n";
--- stdout
grew
=== everything stored is in the file when the script ends by exit
--- script
dbmopen(%h, 'db', 0644);
for ($i = 0; $i < 200; $i++) { $h{"k$i"} = "value $i"; }
exit 3;
--- status
3
--- then
{vesk} -e 'dbmopen(%h, "db", -1); print "$h{k0} $h{k199}\n";'
--- then-stdout
value 0 value 199
=== everything stored is in the file when the script dies
--- script
dbmopen(%h, 'db', 0644);
for ($i = 0; $i < 200; $i++) { $h{"k$i"} = "value $i"; }
die "stopped\n";
--- status
255
--- stderr
stopped
--- then
{vesk} -e 'dbmopen(%h, "db", -1); print "$h{k0} $h{k199}\n";'
--- then-stdout
value 0 value 199
=== everything stored is in the file at the end of the script
--- script
dbmopen(%h, 'db', 0644);
dbmopen(%g, 'other', 0644);
for ($i = 0; $i < 200; $i++) { $h{"k$i"} = "value $i"; $g{$i} = $i * 2; }
--- then
{vesk} -e 'dbmopen(%h, "db", -1); dbmopen(%g, "other", -1); print "$h{k0} $h{k199} $g{150}\n";'
--- then-stdout
value 0 value 199 300
=== a database that can only be read binds read-only and refuses stores
--- requires unprivileged
--- before
{vesk} -e 'dbmopen(%h, "db", 0644); $h{"k"} = "original";' && chmod 444 db.pag db.dir
--- script
print dbmopen(%h, 'db', 0644), " $h{'k'}\n";
$h{'k'} = 'changed';
print "not reached\n";
--- status
1
--- stdout
1 original
--- stderr
No write permission to dbm file at test.vk line 2.
--- then
{vesk} -e 'dbmopen(%h, "db", -1); print "$h{k}\n";'
--- then-stdout
original
=== a database that cannot be opened leaves an ordinary empty hash
--- script
print dbmopen(%h, 'none/db', 0644), "\n";
$h{'a'} = 1;
print "$h{'a'}\n";
--- stdout
0
1
=== everything stored is in the file after an abnormal end by dump
--- script
dbmopen(%h, 'db', 0644);
for ($i = 0; $i < 200; $i++) { $h{"k$i"} = "value $i"; }
dump;
--- status
3
--- stderr
abnormal program termination
--- then
{vesk} -e 'dbmopen(%h, "db", -1); print "$h{k0} $h{k199}\n";'
--- then-stdout
value 0 value 199
=== clearing a read-only database stops at once with the message and keeps the file
--- requires unprivileged
--- before
{vesk} -e 'dbmopen(%h, "db", 0644); $h{"a"} = 1; $h{"b"} = 2;' && chmod 444 db.pag db.dir
--- script
dbmopen(%h, 'db', 0644);
%h = ();
print "not reached\n";
--- status
1
--- stderr
No write permission to dbm file at test.vk line 2.
--- then
{vesk} -e 'dbmopen(%h, "db", -1); print "$h{a}$h{b}\n";'
--- then-stdout
12
=== a file that is not a database does not bind and is left as it was
--- file db.pag
not a database at all
--- script
print dbmopen(%h, 'db', 0644), "\n";
$h{'a'} = 1;
print "ordinary $h{'a'}\n";
--- stdout
0
ordinary 1
--- check db.pag
not a database at all
