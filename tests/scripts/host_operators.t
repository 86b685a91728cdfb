# The operators that reach the host at run time: mathematics, the random generator, the clock,
# and the directory and name operations with their answers and error texts.

=== the mathematical functions on values known only at run time, and on $_
--- script
$x = -3.7; $y = 16; $z = 0; $one = 1;
print int($x), " ", int(7 / 2), " ", sqrt($y), " ", sin($z), " ", cos($z), " ", exp($z), "\n";
print log(exp($one)), " ", atan2($one, $one) * 4 > 3.14159 ? "pi" : "no", "\n";
$_ = 6.25; print int, " ", sqrt, "\n";
$n = 7; printf "%d%% done\n", int(100 * 2 / $n);
--- stdout
-3 3 4 0 1 1
1 pi
6 2.5
28% done
=== log of zero and the square root of a negative number are fatal, and eval catches them
--- script
$z = 0; $m = -4;
eval { $r = log($z); }; print "1: $@";
eval { $r = sqrt($m); }; print "2: $@";
$r = log($m - 1);
print "not reached\n";
--- stdout
1: Can't take log of 0
2: Can't take sqrt of -4
--- stderr
Can't take log of -5
--- status
255
=== rand stays below its limit, and srand with a seed repeats the sequence
--- script
srand(42); @a = (rand(6), rand(6), rand);
srand(42); @b = (rand(6), rand(6), rand);
print "@a" eq "@b" ? "same\n" : "different\n";
$ok = 1;
for ($i = 0; $i < 200; $i++) { $r = rand(10); $ok = 0 if $r < 0 || $r >= 10; }
$r = rand(0); $ok = 0 if $r < 0 || $r >= 1;
print "in range: $ok\n";
print srand(5), "\n";
--- stdout
same
in range: 1
1
=== time counts seconds from the start, and sleep answers the seconds it slept
--- script
$t = time;
print $t >= $^T && $t - $^T < 60 ? "now\n" : "wrong: $t $^T\n";
print sleep(0), "\n";
@t = localtime(time); print scalar(@t), "\n";
--- stdout
now
0
9
=== mkdir, rename, chdir and rmdir answer 1 or 0, and $! says why
--- script
print mkdir("new", 0755), -d "new" ? " made\n" : " missing\n";
print mkdir("new", 0755), " $!\n";
open(F, ">new/a.txt"); print F "x\n"; close(F);
print rename("new/a.txt", "new/b.txt"), -e "new/b.txt" ? " renamed\n" : " lost\n";
print rename("nothing", "other"), " $!\n";
print rmdir("new"), " not empty\n";
print chdir("new"), -e "b.txt" ? " inside\n" : " outside\n";
print chdir(".."), unlink("new/b.txt"), rmdir("new"), -e "new" ? " kept\n" : " removed\n";
$_ = "gone"; $r = rmdir; print "$r $!\n";
print chdir("nowhere"), " $!\n";
--- stdout
1 made
0 File exists
1 renamed
0 No such file or directory
0 not empty
1 inside
111 removed
0 No such file or directory
0 No such file or directory
=== chdir without a directory goes to HOME
--- env
HOME={dir}/home
--- before
mkdir home && touch home/marker
--- script
$r = chdir; print $r, -e "marker" ? " home\n" : " elsewhere\n";
--- stdout
1 home
=== the functions this host does not provide die with their messages once reached
--- script
sub try { local($code) = @_; eval $code; print $@; }
&try('fork;');
&try('$x = times;');
&try('print "never printed\n", getppid;');
&try('socket(S, 2, 1, 0);');
&try('@pw = getpwnam("root");');
&try('@gr = getgrnam("wheel");');
&try('select(undef, undef, undef, 1);');
&try('$w = wait;');
&try('umask(022);');
&try('$k = "a"; crypt($k, "ab");');
&try('flock(F, 2);');
&try('msgget(1, 0);');
$r = readlink("anything"); print defined($r) ? "defined\n" : "readlink undefined\n";
print "compiled fine\n" if 0 && symlink("a", "b");
kill 9, $$;
print "not reached\n";
--- stdout
Unsupported function fork at (eval) line 1.
Unsupported function times at (eval) line 1.
Unsupported function getppid at (eval) line 1.
Unsupported socket function at (eval) line 1.
Unsupported password function at (eval) line 1.
Unsupported group function at (eval) line 1.
select not implemented at (eval) line 1.
Unsupported function wait at (eval) line 1.
Unsupported function umask at (eval) line 1.
The crypt() function is unimplemented due to excessive paranoia. at (eval) line 1.
The flock() function is unimplemented on this machine at (eval) line 1.
System V IPC is not implemented on this machine at (eval) line 1.
readlink undefined
--- stderr
Unsupported function kill at test.vk line 16.
--- status
255
