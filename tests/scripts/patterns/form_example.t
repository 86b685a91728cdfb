# The URL-encoded form decoder of the examples folder, run as a CGI script would be: with a
# POST body on standard input and with a query string.

=== a POST body on standard input
--- args
{source}/examples/form_decode.vk
--- env
REQUEST_METHOD=POST
CONTENT_LENGTH=46
--- stdin nonl
name=Ann+Lee&msg=a%3Cb%3E+%26+%22c%22&empty=&xIGNORED
--- stdout
Content-Type: text/html

<html>
<head><title>Form fields</title></head>
<body>
<h1>4 fields (POST)</h1>
<dl>
<dt>name</dt><dd>Ann Lee</dd>
<dt>msg</dt><dd>a&lt;b&gt; &amp; &quot;c&quot;</dd>
<dt>empty</dt><dd></dd>
<dt>x</dt><dd></dd>
</dl>
</body>
</html>
=== a query string, with escaped separators and bytes above 127
--- args
{source}/examples/form_decode.vk
--- env
QUERY_STRING=q=caf%C3%A9&n=1%2B1%3D2&&sp=%20a+b%20
--- stdout
Content-Type: text/html

<html>
<head><title>Form fields</title></head>
<body>
<h1>3 fields (GET)</h1>
<dl>
<dt>q</dt><dd>café</dd>
<dt>n</dt><dd>1+1=2</dd>
<dt>sp</dt><dd> a b </dd>
</dl>
</body>
</html>
=== an empty form
--- args
{source}/examples/form_decode.vk
--- env
REQUEST_METHOD=GET
QUERY_STRING=
--- stdout
Content-Type: text/html

<html>
<head><title>Form fields</title></head>
<body>
<h1>0 fields (GET)</h1>
<p>The form is empty.</p>
</body>
</html>
