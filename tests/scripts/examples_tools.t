# The text-tool examples on small fixtures: the word counter and the desk calculator.

=== the word counter lists the most frequent words first, ties in order, then the totals
--- args
{source}/examples/wordfreq.vk
--- after
-top 4 text.txt
--- file text.txt
The cat and the dog.
The cat's toy -- a ball; the end!
It is what it is: the cat.
--- stdout
Count  Share  Word
-----  -----  --------------------
    5  26.3%  the
    2  10.5%  cat
    2  10.5%  is
    2  10.5%  it
-----
   19 words,    12 different
=== the word counter on empty input prints only the totals
--- args
{source}/examples/wordfreq.vk
--- stdout
-----
    0 words,     0 different
=== the word counter refuses a count that is no number
--- args
{source}/examples/wordfreq.vk
--- after
-top many
--- stderr
wordfreq: -top wants a positive number, not "many"
--- status
255
=== the calculator keeps names, reports faulty lines and goes on, and exits with the fault count
--- args
{source}/examples/calc.vk
--- stdin
rate = 7.5
2 * (3 + 4)
# a comment
hours = 40
rate * hours
10 / (hours - 40)
system("ls")
3 +
wage / 2
 17 % 5 

not read
--- stdout
rate = 7.5
14
hours = 40
300
line 6: Illegal division by zero
line 7: not an expression: system("ls")
line 8: syntax error in file (eval) at line 1, next 2 tokens "+;"
line 9: unknown name "wage"
2
11 lines, 4 faults
--- status
4
=== the calculator on empty input
--- args
{source}/examples/calc.vk
--- stdout
0 lines, 0 faults
