# The guest-book example: a script that loads its CGI library with require, run as a web server
# would run it, with a query string and with a POST body on standard input.

=== a query string with escapes, repeated names and an empty field
--- args
{source}/examples/guestbook.vk
--- env
REQUEST_METHOD=GET
QUERY_STRING=name=Ann+%3CLee%3E&comment=Nice+%26+%22quiet%22&topic=food&&topic=art&x=
--- stdout
Content-Type: text/html

<html>
<head><title>Guest book</title></head>
<body>
<h1>Thank you, Ann &lt;Lee&gt;</h1>
<p>Nice &amp; &quot;quiet&quot;</p>
<ul>
<li>art</li>
<li>food</li>
</ul>
</body>
</html>
=== a POST body read for CONTENT_LENGTH bytes
--- args
{source}/examples/guestbook.vk
--- env
REQUEST_METHOD=POST
CONTENT_LENGTH=19
--- stdin nonl
name=Bo&topic=a%2Bbignored
--- stdout
Content-Type: text/html

<html>
<head><title>Guest book</title></head>
<body>
<h1>Thank you, Bo</h1>
<ul>
<li>a+b</li>
</ul>
</body>
</html>
=== an empty form asks for the name
--- args
{source}/examples/guestbook.vk
--- env
REQUEST_METHOD=GET
QUERY_STRING=
--- stdout
Content-Type: text/html

<html>
<head><title>Guest book</title></head>
<body>
<p>Please give your name.</p>
</body>
</html>
=== the library's routines on their own, loaded once
--- args
-I {source}/examples
--- script
require 'cgi_lib.vk';
require 'cgi_lib.vk';
print &cgi'escape_html('<a href="x">&</a>'), "\n";
print &cgi'decode('a+b%41%7e'), "\n";
&cgi'header('text/plain');
print $INC{'cgi_lib.vk'} =~ m#examples/cgi_lib.vk$# ? "found in examples\n" : "not found\n";
--- stdout
&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;
a bA~
Content-Type: text/plain

found in examples
