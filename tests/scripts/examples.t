# The example programs run on small fixtures: the access-log summary, the dbm hit counter and
# the directory tree listing.

=== the log summary counts by status, host and page, and skips lines that are no requests
--- args
{source}/examples/logstat.vk
--- after
access.log
--- file access.log
10.0.0.1 - - [24/Dec/2026:10:00:00 +0000] "GET /index.html HTTP/1.0" 200 1043
10.0.0.2 - - [24/Dec/2026:10:00:01 +0000] "GET /missing.html HTTP/1.0" 404 210
10.0.0.1 - - [24/Dec/2026:10:00:02 +0000] "POST /cgi-bin/guest.vk HTTP/1.0" 200 512
garbage line
host.example.com - ann [24/Dec/2026:10:00:03 +0000] "GET /img/logo.gif HTTP/1.0" 304 -
10.0.0.2 - - [24/Dec/2026:10:00:04 +0000] "GET /index.html HTTP/1.0" 200 1043
10.0.0.1 - - [24/Dec/2026:10:00:05 +0000] "GET /big.zip HTTP/1.0" 200 73400
--- stdout
Requests: 6, bytes sent: 76208
From 24/Dec/2026:10:00:00 +0000 to 24/Dec/2026:10:00:05 +0000
Skipped lines: 1

Status  Count  Share
200       4   66.7%
304       1   16.7%
404       1   16.7%

Busiest hosts
  10.0.0.1                      3
  10.0.0.2                      2
  host.example.com              1

  Page                             Hits     Bytes
  /big.zip                           1     73400
  /index.html                        2      2086
  /cgi-bin/guest.vk                  1       512
  /missing.html                      1       210
  /img/logo.gif                      1         0
=== the log summary of an input with no requests
--- args
{source}/examples/logstat.vk
--- stdin
not a log
--- stdout
Requests: 0, bytes sent: 0
Skipped lines: 1

Status  Count  Share

Busiest hosts
=== the hit counter keeps its counts in the database between runs, and escapes page names
--- before
QUERY_STRING= {vesk} {source}/examples/hitcount.vk > /dev/null
printf 'page=a%%3Cb%%3E+%%26+cIGNORED' | REQUEST_METHOD=POST CONTENT_LENGTH=19 {vesk} {source}/examples/hitcount.vk > /dev/null
--- args
{source}/examples/hitcount.vk
--- env
QUERY_STRING=page=a%3Cb%3E+%26+c
--- stdout
Content-type: text/html

<html>
<head><title>Hits: a&lt;b&gt; &amp; c</title></head>
<body>
<p>Page <b>a&lt;b&gt; &amp; c</b> has been seen 2 times.</p>
<table>
<tr><th>Page</th><th>Hits</th></tr>
<tr><td>a&lt;b&gt; &amp; c</td><td>2</td></tr>
<tr><td>home</td><td>1</td></tr>
</table>
</body>
</html>
--- then
ls
--- then-stdout
hits.dir
hits.pag
=== the hit counter starts over on reset, with the database named in HITS_DB
--- before
QUERY_STRING='page=old' {vesk} {source}/examples/hitcount.vk > /dev/null
--- args
{source}/examples/hitcount.vk
--- env
QUERY_STRING=reset=1;page=news
HITS_DB=counts
--- stdout
Content-type: text/html

<html>
<head><title>Hits: news</title></head>
<body>
<p>Page <b>news</b> has been seen 1 time.</p>
<table>
<tr><th>Page</th><th>Hits</th></tr>
<tr><td>news</td><td>1</td></tr>
</table>
</body>
</html>
--- then
ls
--- then-stdout
counts.dir
counts.pag
=== the hit counter says so when the database cannot be opened
--- requires unprivileged
--- before
mkdir locked && chmod 500 locked
--- args
{source}/examples/hitcount.vk
--- env
HITS_DB=locked/hits
--- stdout
Content-type: text/html

<html><body><p>The counter is not available.</p></body></html>
--- then
chmod 700 locked
=== the tree listing sorts entries, indents directories and adds up their sizes
--- args
{source}/examples/dirtree.vk
--- after
top
--- file top/readme
hello
--- file top/src/main.c
12345678
--- file top/src/lib/x.h
ab
--- file top/doc/a.txt
a
--- before
mkdir top/empty
--- stdout
doc/
  a.txt 2
doc/ total 2
empty/
empty/ total 0
readme 6
src/
  lib/
    x.h 3
  lib/ total 3
  main.c 9
src/ total 12
4 files in 4 directories, 20 bytes
=== the tree listing refuses a name that is no directory
--- args
{source}/examples/dirtree.vk
--- after
plain
--- file plain
x
--- stderr
plain is not a directory
--- status
255
