# sprintf and printf: every conversion with the 16-bit machine's integer widths, the string
# rules for width and precision, and directives the formatter does not know.

=== integer conversions keep 16 bits unless long
--- script
print sprintf("%d|%ld|%D|%d|%d", 70000, 70000, 70000, -70000, 32768), "\n";
print sprintf("%u|%lu|%x|%X|%lx|%o|%lo|%O", -1, -1, 255, 70000, 70000, 8, 70000, 70000), "\n";
print sprintf("%5d|%-5d|%05d|%+d|% d|%#x|%#o", 42, 42, 42, 42, 42, 255, 8), "\n";
print sprintf("%ld|%lu", 4294967295, 4294967296 + 5), "\n";
print sprintf("%d|%d", "12abc", "x"), "\n";
--- stdout
4464|70000|70000|-4464|-32768
65535|4294967295|ff|11170|11170|10|210560|210560
   42|42   |00042|+42| 42|0xff|010
-1|5
12|0
=== floating-point conversions
--- script
print sprintf("%e|%E|%.2e|%f|%.3f|%10.4f|%-8.1f|", 1234.5, 0.5, 12345.678, 1.5, 3.14159, 3.14159, 2.25), "\n";
print sprintf("%g|%g|%G|%g|%.3g", 0.0001, 1234567, 1e20, 100, 3.14159), "\n";
--- stdout
1.234500e+03|5.000000E-01|1.23e+04|1.500000|3.142|    3.1416|2.2     |
0.0001|1.23457e+06|1E+20|100|3.14
=== %c, and exactly %c gives the byte itself
--- script
$s = sprintf("%c", 0); print length($s), " ", ord($s), "\n";
print sprintf("%c%c%c|%3c|%-3c|", 72, 105, 33, 65, 66), "\n";
print sprintf("%c", 65 + 256), "\n";
--- stdout
1 0
Hi!|  A|B  |
A
=== strings: the whole text, padding, and a precision that cuts only a long text
--- script
print sprintf("%s|%-5s|%5s|%5.2s|%2.2s|%-2.1s|%.2s|", "abc", "ab", "ab", "abc", "abc", "abc", "abc"), "\n";
print length(sprintf("%s", "x" x 3000)), " ", length(sprintf("%2000s", "y")), "\n";
print sprintf("%s", *STDOUT), "\n";
--- stdout
abc|ab   |   ab|  abc|ab|a|ab|
3000 2000
*main'STDOUT
=== missing arguments count as empty and extra ones are ignored
--- script
print sprintf("%s %s|%d|", "a"), "\n";
print sprintf("%s", "a", "b", "c"), "\n";
--- stdout
a |0|
a
=== directives the formatter does not know are copied and take no argument
--- script
print sprintf("%%|%y|%n|%s|%", "arg"), "\n";
print sprintf("100%"), "\n";
print sprintf("%5.3000f", 1) =~ /^1\.0+$/ ? "long\n" : "short\n";
--- stdout
%|%y|%n|arg|%
100%
long
=== printf formats to the selected handle and never adds $\
--- script
$\ = "!\n";
printf("%s-%d\n", "a", 1);
printf STDOUT "%05.1f\n", 2.345;
print "end";
--- stdout
a-1
002.3
end!
