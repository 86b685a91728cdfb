# The database files are real gdbm files: the library's own tool reads what vesk wrote, and vesk
# reads what the tool wrote.
=== the tool reads a database that vesk wrote
--- requires gdbmtool
--- script
dbmopen(%h, 'db', 0644);
$h{'alpha'} = 'one';
$h{'beta'} = 'two words';
$h{'gamma'} = 3;
$h{'gamma'} = 33;
$h{'gone'} = 'soon';
delete $h{'gone'};
dbmclose(%h);
--- then
gdbmtool -q db.pag count; gdbmtool -q db.pag list | sort; gdbmtool -q db.pag fetch beta
--- then-stdout
There are 3 items in the database.
alpha one
beta two words
gamma 33
two words
=== the tool reads what vesk stored when the script ends without dbmclose
--- requires gdbmtool
--- script
dbmopen(%h, 'db', 0644);
for ($i = 1; $i <= 100; $i++) { $h{"k$i"} = $i * $i; }
exit 0;
--- then
gdbmtool -q db.pag count; gdbmtool -q db.pag fetch k100
--- then-stdout
There are 100 items in the database.
10000
=== vesk reads, changes and deletes in a database that the tool wrote
--- requires gdbmtool
--- before
printf 'store alpha one\nstore beta "two words"\nstore gamma 3\n' | gdbmtool -n -q db.pag
--- script
print dbmopen(%h, 'db', -1), "\n";
print "$h{'alpha'}|$h{'beta'}|$h{'gamma'}|", length($h{'beta'}), "\n";
$h{'gamma'} = 'three';
$h{'delta'} = 'four';
delete $h{'alpha'};
dbmclose(%h);
--- stdout
1
one|two words|3|9
--- then
gdbmtool -q db.pag list | sort
--- then-stdout
beta two words
delta four
gamma three
