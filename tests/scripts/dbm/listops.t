# keys, values, each, list assignment, slices and undef over hashes bound to dbm databases,
# and cached values that are dropped while the script still refers to them.
=== keys of a freshly bound database lists its keys with nothing cached
--- script
dbmopen(%h, 'db', 0644);
$h{'a'} = 1; $h{'b'} = 2; $h{'c'} = 3;
dbmclose(%h);
dbmopen(%h, 'db', 0644);
$usage = %h;
print "usage <$usage>\n";
print join(',', sort keys %h), "\n";
print join(',', sort values %h), "\n";
--- stdout
usage <0>
a,b,c
1,2,3
=== each walks the file's keys once, then gives nothing once and starts over
--- script
dbmopen(%h, 'db', 0644);
%h = ('x', 'X', 'y', 'Y');
dbmclose(%h);
dbmopen(%h, 'db', 0644);
@seen = ();
while (($k, $v) = each %h) { push(@seen, "$k=$v"); }
print join(' ', sort @seen), "\n";
($k, $v) = each %h;
print defined($k) ? "again\n" : "over\n";
--- stdout
x=X y=Y
again
=== deleting each key as each hands it out still visits every key
--- script
dbmopen(%h, 'db', 0644);
for ($i = 0; $i < 50; $i++) { $h{"k$i"} = $i; }
$n = 0; $sum = 0;
while (($k, $v) = each %h) { delete $h{$k}; $n++; $sum += $v; }
print "$n $sum <", join(',', keys %h), ">\n";
--- stdout
50 1225 <>
=== list assignment clears the file and writes every pair
--- script
dbmopen(%h, 'db', 0644);
$h{'old'} = 'gone soon';
%h = ('k1', 'v1', 'k2', 'v2', 'odd');
dbmclose(%h);
dbmopen(%h, 'db', 0644);
foreach $k (sort keys %h) { print "$k=$h{$k};"; }
print "\n";
%h = ();
dbmclose(%h);
dbmopen(%h, 'db', 0644);
print "left: <", join(',', keys %h), ">\n";
--- stdout
k1=v1;k2=v2;
left: <>
=== a hash slice assigned to writes through
--- script
dbmopen(%h, 'db', 0644);
@h{'p', 'q'} = ('P', 'Q');
dbmclose(%h);
dbmopen(%h, 'db', -1);
print join(',', @h{'q', 'p'}), "\n";
--- stdout
Q,P
=== undef of a bound hash closes the database first and keeps its records
--- script
dbmopen(%h, 'db', 0644);
$h{'a'} = 'A';
undef %h;
print "keys after undef: <", join(',', keys %h), ">\n";
$h{'b'} = 'plain';
dbmopen(%g, 'db', -1);
print join(',', sort keys %g), "\n";
--- stdout
keys after undef: <>
a
=== local of a bound hash gives an ordinary hash for the scope
--- script
dbmopen(%h, 'db', 0644);
$h{'a'} = 'file';
sub f { local(%h) = (); $h{'a'} = 'local'; $h{'b'} = 'local'; print "in f: $h{'a'}\n"; }
&f();
print "after f: $h{'a'}\n";
dbmclose(%h);
dbmopen(%h, 'db', -1);
print join(',', sort keys %h), "\n";
--- stdout
in f: local
after f: file
a
=== a cached value dropped from its bucket stays alive while a call refers to it
--- script
dbmopen(%db, 'db', 0644);
$db{'a'} = 'apple';
dbmclose(%db);
dbmopen(%db, 'db', 0644);
# 'a' and 'i' share a bucket: caching 'i' drops 'a' from the cache.
sub f { $db{'i'} = 'iris'; $x = 'other'; $y = 'values'; print "arg $_[0]\n"; }
&f($db{'a'});
sub g { dbmclose(%db); $x = 'more'; $y = 'values'; print "after close $_[0]\n"; }
dbmopen(%db, 'db', 0644);
&g($db{'a'});
dbmopen(%db, 'db', 0644);
foreach $v ($db{'a'}) { $db{'i'} = 'iris again'; $x = 'x'; print "loop $v\n"; }
print "$db{'a'} $db{'i'}\n";
--- stdout
arg apple
after close apple
loop apple
apple iris again
=== reading many keys through the cache keeps at most one per bucket and loses none
--- script
dbmopen(%h, 'db', 0644);
for ($i = 0; $i < 300; $i++) { $h{"k$i"} = $i; }
dbmclose(%h);
dbmopen(%h, 'db', 0644);
$sum = 0;
foreach $k (keys %h) { $sum += $h{$k}; }
print scalar(@x = keys %h), " $sum\n";
--- stdout
300 44850
