# Scripts of the kinds a small web server's owner writes: templates, forms, cookies, reports,
# a search page, uploads, a mailing list, a password check, a calendar and a calculator.
=== a template engine fills %%NAME%% markers from a hash with s///ge and counts them
--- script
%vars = ('NAME', 'Ann', 'TITLE', 'Home <page>', 'COUNT', 3);
$tpl = "<h1>%%TITLE%%</h1>\nHello %%NAME%%, %%COUNT%% new, %%MISSING%% gone, 100%% sure\n";
($out = $tpl) =~ s/%%(\w+)%%/defined($vars{$1}) ? $vars{$1} : "[$1?]"/ge;
print $out;
$n = ($tpl =~ s/%%(\w+)%%/&up($1)/ge);
sub up { local($k) = @_; $k =~ tr/A-Z/a-z/; "<$k>"; }
print "$n: $tpl";
$_ = "a1b22c333";
s/(\d+)/$1*2/ge;
print "$_\n";
$_ = "x=1 y=2";
s/(\w)=(\d)/"$2=$1"/eg; print "$_\n";
$s = "aaa"; $c = ($s =~ s/a/b/g); print "$c $s\n";
$s = "abc"; $c = ($s =~ s/z/y/g); print "[$c] $s\n";
--- stdout
<h1>Home <page></h1>
Hello Ann, 3 new, [MISSING?] gone, 100%% sure
4: <h1><title></h1>
Hello <name>, <count> new, <missing> gone, 100%% sure
a2b44c666
1=x 2=y
3 bbb
[0] abc
=== templates that include other files through the same substitution, to a depth limit
--- script
%v = ('TITLE', 'T');
sub expand {
    local($file, $depth) = @_;
    return "[loop]" if $depth > 5;
    local($h) = "FH$depth";
    open($h, $file) || return "[missing $file]";
    local($text) = join("", <$h>);
    close($h);
    $text =~ s/%%INC ([^%]+)%%/&expand($1, $depth + 1)/ge;
    $text =~ s/%%(\w+)%%/$v{$1}/g;
    $text;
}
print &expand("page.htm", 0);
print &expand("loop.htm", 0), "\n";
--- file page.htm
top %%INC head.htm%% mid %%INC foot.htm%% end %%INC nope.htm%%
--- file head.htm
HEAD[%%INC foot.htm%%]%%TITLE%%
--- file foot.htm nonl
foot(%%TITLE%%)
--- file loop.htm nonl
%%INC loop.htm%%x
--- stdout
top HEAD[foot(T)]T
 mid foot(T) end [missing nope.htm]
[loop]xxxxxx
=== cookies, repeated header lines and a query string with repeated and bare names
--- script
$ENV{'HTTP_COOKIE'} = 'session=abc123; theme=dark; empty=; name=J%20Doe';
foreach $pair (split(/;\s*/, $ENV{'HTTP_COOKIE'})) {
    ($k, $v) = split(/=/, $pair, 2);
    $v =~ s/%([0-9A-Fa-f][0-9A-Fa-f])/pack("C", hex($1))/ge;
    $cookie{$k} = $v;
}
foreach (sort keys %cookie) { printf("%-8s = '%s'\n", $_, $cookie{$_}); }
$hdr = "Content-Type: text/html\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nX-Empty:\r\n\r\nbody";
($head, $body) = split(/\r\n\r\n/, $hdr, 2);
foreach (split(/\r\n/, $head)) {
    ($n, $v) = /^([^:]+):\s*(.*)$/;
    push(@names, $n);
    $h{$n} .= (defined $h{$n} ? "|" : "") . $v;
}
print join(",", @names), "\n";
while (($k, $v) = each %h) { $out{$k} = $v; }
foreach (sort keys %out) { print "$_ => [$out{$_}]\n"; }
print "body=$body\n";
@g = gmtime(0);
print join(":", @g), "\n";
@days = ('Sun','Mon','Tue','Wed','Thu','Fri','Sat');
@mons = ('Jan','Feb','Mar','Apr','May','Jun','Jul','Aug','Sep','Oct','Nov','Dec');
($sec,$min,$hour,$mday,$mon,$year,$wday) = gmtime(86400*365+3600*5+61);
printf("Expires: %s, %02d-%s-%02d %02d:%02d:%02d GMT\n", $days[$wday], $mday, $mons[$mon], $year, $hour, $min, $sec);
$q = "a=1&b=two+words&c=%3Cx%3E&a=3&flag";
foreach (split(/&/, $q)) {
    ($k, $v) = split(/=/, $_, 2);
    $v =~ tr/+/ /;
    $v =~ s/%(..)/sprintf("%c", hex($1))/ge;
    $form{$k} = defined($form{$k}) ? "$form{$k}\0$v" : $v;
}
foreach (sort keys %form) { @v = split(/\0/, $form{$_}); print "$_: ", scalar(@v), " [", join("][", @v), "]\n"; }
--- stdout
empty    = ''
name     = 'J Doe'
session  = 'abc123'
theme    = 'dark'
Content-Type,Set-Cookie,Set-Cookie,X-Empty
Content-Type => [text/html]
Set-Cookie => [a=1|b=2]
X-Empty => []
body=body
0:0:0:1:0:70:4:0:0
Expires: Fri, 01-Jan-71 05:01:01 GMT
a: 2 [1][3]
b: 1 [two words]
c: 1 [<x>]
flag: 0 []
=== a lexer and a recursive-descent calculator that reports its errors through eval
--- script
sub lex {
    local($s) = @_;
    local(@t);
    while ($s ne '') {
        if ($s =~ s/^\s+//) { next; }
        if ($s =~ s/^(\d+(\.\d*)?)//) { push(@t, "n$1"); next; }
        if ($s =~ s/^([-+*\/()^])//) { push(@t, "o$1"); next; }
        if ($s =~ s/^([a-z]\w*)//) { push(@t, "i$1"); next; }
        die "bad input at '$s'\n";
    }
    @t;
}
sub peek { $toks[0]; }
sub expr {
    local($v) = &term;
    while (&peek eq 'o+' || &peek eq 'o-') {
        local($op) = shift(@toks);
        local($r) = &term;
        $v = $op eq 'o+' ? $v + $r : $v - $r;
    }
    $v;
}
sub term {
    local($v) = &factor;
    while (&peek eq 'o*' || &peek eq 'o/') {
        local($op) = shift(@toks);
        local($r) = &factor;
        if ($op eq 'o/') { die "division by zero\n" if $r == 0; $v /= $r; } else { $v *= $r; }
    }
    $v;
}
sub factor {
    local($b) = &unary;
    if (&peek eq 'o^') { shift(@toks); return $b ** &factor; }
    $b;
}
sub unary {
    local($t) = shift(@toks);
    die "unexpected end\n" unless defined $t;
    return -&unary if $t eq 'o-';
    return substr($t, 1) if $t =~ /^n/;
    if ($t =~ /^i(.*)/) { die "unknown $1\n" unless defined $var{$1}; return $var{$1}; }
    if ($t eq 'o(') {
        local($v) = &expr;
        die "missing )\n" unless shift(@toks) eq 'o)';
        return $v;
    }
    die "unexpected " . substr($t, 1) . "\n";
}
%var = ('pi', 3.14159, 'x', 10);
foreach $e ('1 + 2 * 3', '(1+2)*3', '2^3^2', '-2^2', '10/4', 'x*x - 1', '7/0', '3 +', 'y+1', '2 $ 3', '(1', '1.5*2', '1 + )', '2 3') {
    @toks = eval { &lex($e) };
    if ($@) { print "$e: lex error: $@"; next; }
    $r = eval { local($v) = &expr; die "trailing " . substr($toks[0],1) . "\n" if @toks; $v; };
    print $@ ? "$e: error: $@" : "$e = $r\n";
}
--- stdout
1 + 2 * 3 = 7
(1+2)*3 = 9
2^3^2 = 512
-2^2 = 4
10/4 = 2.5
x*x - 1 = 99
7/0: error: division by zero
3 +: error: unexpected end
y+1: error: unknown y
2 $ 3: lex error: bad input at '$ 3'
(1: error: missing )
1.5*2 = 3
1 + ): error: unexpected )
2 3: error: trailing 3
=== nested lists and tables printed by name through symbol aliases
--- script
@root = ('title', '@items', 'count', '%meta');
@items = ('one', '@inner', 'two "q"', '@empty');
@inner = (1, 2.5, '@deep');
@deep = ('x');
@empty = ();
%meta = ('b', 'bee', 'a', '@inner');
sub show {
    local($v, $ind) = @_;
    if ($v =~ /^@(\w+)$/) {
        local(*arr) = $1;
        return "[]" unless @arr;
        local(@parts);
        foreach $e (@arr) { push(@parts, $ind . "  " . &show($e, "$ind  ")); }
        return "[\n" . join(",\n", @parts) . "\n$ind]";
    }
    if ($v =~ /^%(\w+)$/) {
        local(*h) = $1;
        local(@parts, $k);
        foreach $k (sort keys %h) { push(@parts, "$ind  \"$k\": " . &show($h{$k}, "$ind  ")); }
        return "{\n" . join(",\n", @parts) . "\n$ind}";
    }
    return $v if $v =~ /^-?\d+(\.\d+)?$/;
    local($s) = $v; $s =~ s/(["\\])/\\$1/g;
    "\"$s\"";
}
print &show('@root', ''), "\n";
sub depth { local($n) = @_; local(*a) = $n; local($m) = 0; foreach (@a) { if (/^@(\w+)/) { local($d) = &depth($1); $m = $d if $d > $m; } } $m + 1; }
print "depth ", &depth('items'), "\n";
sub show2 { local($name) = @_; eval "\@x = \@$name"; join("|", @x); }
print &show2('inner'), "\n";
--- stdout
[
  "title",
  [
    "one",
    [
      1,
      2.5,
      [
        "x"
      ]
    ],
    "two \"q\"",
    []
  ],
  "count",
  {
    "a": [
      1,
      2.5,
      [
        "x"
      ]
    ],
    "b": "bee"
  }
]
depth 3
1|2.5|@deep
=== a month calendar worked out from gmtime
--- script
@mon = ('January','February','March','April','May','June','July','August','September','October','November','December');
sub leap { local($y) = @_; ($y % 4 == 0 && $y % 100 != 0) || $y % 400 == 0; }
sub cal {
    local($m, $y) = @_;   # m 0-11, y full year
    local(@len) = (31, &leap($y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31);
    # find weekday of the 1st by stepping from a known epoch day
    local($t) = 0;  # 1970-01-01 was a Thursday
    local($days) = 0;
    for ($yy = 1970; $yy < $y; $yy++) { $days += &leap($yy) ? 366 : 365; }
    for ($i = 0; $i < $m; $i++) { $days += $len[$i]; }
    local(@t) = gmtime($days * 86400);
    local($wd) = $t[6];
    local($title) = "$mon[$m] $y";
    print " " x int((20 - length($title)) / 2), $title, "\n";
    print "Su Mo Tu We Th Fr Sa\n";
    local($line) = "   " x $wd;
    for ($d = 1; $d <= $len[$m]; $d++) {
        $line .= sprintf("%2d", $d);
        if (($wd + $d) % 7 == 0) { print "$line\n"; $line = ""; } else { $line .= " "; }
    }
    $line =~ s/\s+$//;
    print "$line\n" if $line ne "";
    printf("(%d days, mday of 1st %d, yday %d)\n", $len[$m], $t[3], $t[7]);
}
&cal(1, 2000);
&cal(8, 1995);
@lt = localtime(0);
print scalar(@lt), " fields\n";
($s,$mi,$h,$md,$mo,$yr,$wd,$yd,$dst) = gmtime(951782400);
print "$yr-$mo-$md $wd $yd\n";
--- stdout
   February 2000
Su Mo Tu We Th Fr Sa
       1  2  3  4  5
 6  7  8  9 10 11 12
13 14 15 16 17 18 19
20 21 22 23 24 25 26
27 28 29
(29 days, mday of 1st 1, yday 31)
   September 1995
Su Mo Tu We Th Fr Sa
                1  2
 3  4  5  6  7  8  9
10 11 12 13 14 15 16
17 18 19 20 21 22 23
24 25 26 27 28 29 30
(30 days, mday of 1st 1, yday 243)
9 fields
100-1-29 2 59
=== a tab-separated database printed with formats, subtotals per group and a total
--- script
open(DB, "db.tsv") || die "can't open db.tsv: $!\n";
$hdr = <DB>; chop $hdr; @cols = split(/\t/, $hdr);
print "columns: @cols\n";
while (<DB>) {
    chop;
    next if /^\s*$/;
    ($region, $item, $qty, $price) = split(/\t/);
    $amount = $qty * $price;
    if (defined($last) && $region ne $last) { $~ = "SUB"; write; $sub = 0; $~ = "STDOUT"; }
    $last = $region;
    $sub += $amount; $total += $amount; $n++;
    write;
}
$~ = "SUB"; write;
$~ = "TOTAL"; write;
close(DB);
format STDOUT_TOP =
Region  Item          Qty    Price   Amount
------  ----------  -----  -------  -------
.
format STDOUT =
@<<<<<  @<<<<<<<<<  @>>>>  @###.##  @###.##
$region, $item,     $qty,  $price,  $amount
.
format SUB =
                                    -------
                      subtotal @<<< @###.##
                      $last,        $sub
.
format TOTAL =
                                    =======
@## lines                           @###.##
$n,                                 $total
.
--- file db.tsv
region	item	qty	price
North	Widget	3	2.50
North	Gadget	1	10
South	Widget	10	2.5
South	Doohickey with a long name	2	0.333

West			
--- stdout
columns: region item qty price
Region  Item          Qty    Price   Amount
------  ----------  -----  -------  -------
North   Widget          3     2.50     7.50
North   Gadget          1    10.00    10.00
                                    -------
                      subtotal Nort   17.50
South   Widget         10     2.50    25.00
South   Doohickey       2     0.33     0.67
                                    -------
                      subtotal Sout   25.67
West                          0.00     0.00
                                    -------
                      subtotal West    0.00
                                    =======
  5 lines                             43.17
=== a mailing list kept in a dbm hash across bind and close
--- script
sub cmd {
    local($c, $addr) = @_;
    dbmopen(%list, "list", 0644) || die "can't open list: $!\n";
    $addr =~ tr/A-Z/a-z/;
    if ($c eq 'subscribe') {
        if ($addr !~ /^[\w.+-]+@[\w-]+(\.[\w-]+)+$/) { print "bad address $addr\n"; }
        elsif (defined $list{$addr}) { print "$addr already subscribed\n"; }
        else { $list{$addr} = time; print "subscribed $addr\n"; }
    } elsif ($c eq 'unsubscribe') {
        if (defined $list{$addr}) { delete $list{$addr}; print "removed $addr\n"; } else { print "$addr not on list\n"; }
    } elsif ($c eq 'list') {
        @k = sort keys %list;
        print scalar(@k), " subscribers: ", join(", ", @k), "\n";
    }
    dbmclose(%list);
}
&cmd('subscribe', 'Ann@Example.COM');
&cmd('subscribe', 'bob@example.org');
&cmd('subscribe', 'ann@example.com');
&cmd('subscribe', 'not an address');
&cmd('subscribe', 'c.d+x@mail.example.co.uk');
&cmd('list');
&cmd('unsubscribe', 'bob@example.org');
&cmd('unsubscribe', 'bob@example.org');
&cmd('list');
dbmopen(%l, "list", 0644);
while (($k, $v) = each %l) { $n++; $ok++ if $v > 800000000; }
print "$n entries, $ok with times\n";
@v = values %l; print scalar(@v), " values\n";
$l{'x@y.z'} = "1"; $l{'x@y.z'} .= "2"; print "x=$l{'x@y.z'}\n";
dbmclose(%l);
print "after close: ", scalar(keys %l), "\n";
--- stdout
subscribed ann@example.com
subscribed bob@example.org
ann@example.com already subscribed
bad address not an address
subscribed c.d+x@mail.example.co.uk
3 subscribers: ann@example.com, bob@example.org, c.d+x@mail.example.co.uk
removed bob@example.org
bob@example.org not on list
2 subscribers: ann@example.com, c.d+x@mail.example.co.uk
2 entries, 2 with times
2 values
x=12
after close: 
=== an admin page checks users from a password file and decodes a basic authorization
--- script
sub hash { local($p, $salt) = @_; $salt . sprintf("%05d", unpack("%16C*", $salt . $p) * 7 + length($p)); }
$pw = &hash("secret", "ab"); print "crypt: $pw\n";
open(U, ">users") || die; 
print U "# user:hash:role\nadmin:$pw:admin\n\nguest:" . &hash("guest", "zz") . ":user\nbroken line\n";
close U;
sub auth {
    local($user, $pass) = @_;
    open(U, "users") || return "no users file";
    while (<U>) {
        chop;
        next if /^#/ || /^$/;
        local($u, $h, $role) = split(/:/);
        next unless defined $role;
        if ($u eq $user) { close U; return &hash($pass, substr($h, 0, 2)) eq $h ? "ok $role" : "bad password"; }
    }
    close U;
    "no such user";
}
foreach $c ('admin:secret', 'admin:wrong', 'guest:guest', 'nobody:x', 'broken line:x') {
    ($u, $p) = split(/:/, $c);
    print "$c -> ", &auth($u, $p), "\n";
}
$ENV{'HTTP_AUTHORIZATION'} = "Basic YWRtaW46c2VjcmV0";
($b64) = $ENV{'HTTP_AUTHORIZATION'} =~ /^Basic\s+(\S+)/;
$b64 =~ tr#A-Za-z0-9+/##cd;
$b64 =~ tr#A-Za-z0-9+/# -_#;
$len = pack("c", 32 + 0.75*length($b64));
$dec = unpack("u", $len . $b64);
print "decoded [$dec]\n";
print "Status: 401 Unauthorized\nWWW-Authenticate: Basic realm=\"admin\"\n\n" unless &auth(split(/:/, $dec)) =~ /^ok admin/;
print "admin ok\n";
--- stdout
crypt: ab05893
admin:secret -> ok admin
admin:wrong -> bad password
guest:guest -> ok user
nobody:x -> no such user
broken line:x -> no such user
decoded [admin:secret]
admin ok
=== a search over a folder of pages with index and substr, and an upload folder listing
--- script
$word = "widget";
opendir(D, "docs") || die "no docs: $!\n";
@files = sort grep(/\.htm$/, readdir(D));
closedir(D);
print "Content-type: text/html\n\n<h2>Results for \"$word\"</h2>\n<ul>\n";
foreach $f (@files) {
    open(F, "docs/$f") || next;
    $text = join('', <F>);
    close(F);
    ($title) = $text =~ /<title>([^<]*)<\/title>/i;
    $title = $f unless $title;
    ($lc = $text) =~ tr/A-Z/a-z/;
    $hits = 0; $pos = 0; $first = -1;
    while (($pos = index($lc, $word, $pos)) >= 0) { $first = $pos if $first < 0; $hits++; $pos += length($word); }
    next unless $hits;
    $plain = $text; $plain =~ s/<[^>]*>//g; $plain =~ s/\s+/ /g;
    ($lp = $plain) =~ tr/A-Z/a-z/;
    $at = index($lp, $word);
    $start = $at > 15 ? $at - 15 : 0;
    $snip = substr($plain, $start, 40);
    printf("<li><a href=\"/%s\">%s</a> (%d hit%s, first at %d): ...%s...\n", $f, $title, $hits, $hits == 1 ? "" : "s", $first, $snip);
    $total += $hits;
}
print "</ul>\n<p>$total hits in ", scalar(@files), " pages</p>\n";
print "rindex: ", rindex("a.b.c", "."), " ", rindex("abc", "z"), " ", index("abc", ""), " ", index("abc", "", 10), " ", rindex("abc", ""), "\n";
print "substr: [", substr("hello", 1, 3), "][", substr("hello", -3), "][", substr("hello", 2), "][", substr("hello", 10, 2), "]\n";
opendir(U, "up") || die;
foreach $f (sort readdir(U)) {
    next if $f =~ /^\./;
    ($dev,$ino,$mode,$nl,$uid,$gid,$rdev,$size,$at,$mt) = stat("up/$f");
    printf("%-16s %6d %s %s\n", $f, $size, -z "up/$f" ? "empty" : "", (-M "up/$f") < 1 ? "new" : "old");
    $sum += -s "up/$f";
}
closedir(U);
print "total $sum bytes\n";
--- file docs/index.htm
<html><head><title>Welcome Page</title></head>
<body>Welcome to our server. We sell Widgets.
widgets are great</body></html>
--- file docs/prices.htm
<title>Prices</title>
Widget: $5
Gadget: $7
--- file docs/sub/notitle.htm
no title here, widget
--- file docs/skip.txt nonl
widget
--- file up/a.gif nonl
abc
--- file up/empty.txt
--- file up/photo.jpg nonl
0123456789
--- stdout
Content-type: text/html

<h2>Results for "widget"</h2>
<ul>
<li><a href="/index.htm">Welcome Page</a> (2 hits, first at 84): ...erver. We sell Widgets. widgets are grea...
<li><a href="/prices.htm">Prices</a> (1 hit, first at 22): ...Prices Widget: $5 Gadget: $7 ...
</ul>
<p>3 hits in 2 pages</p>
rindex: 3 -1 0 3 3
substr: [ell][llo][llo][]
a.gif                 3  new
empty.txt             0 empty new
photo.jpg            10  new
total 13 bytes
=== a multipart form upload read with read and split on its boundary
--- script
open(B, ">body.bin") || die "body: $!";
binmode(B);
print B "--XyZ\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nMy pic\r\n",
    "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\pics\\cat.gif\"\r\n",
    "Content-Type: image/gif\r\n\r\nGIF89a\0\1\2\r\nbin\r\n--XyZ--\r\n";
close(B);
$ENV{'CONTENT_TYPE'} = 'multipart/form-data; boundary=XyZ';
$len = -s "body.bin";
open(STDIN, "body.bin") || die "stdin: $!";
binmode(STDIN);
$got = read(STDIN, $buf, $len);
print "read $got of $len\n";
($bound) = $ENV{'CONTENT_TYPE'} =~ /boundary=(\S+)/;
@parts = split(/--$bound(--)?\r\n/, $buf);
print scalar(@parts), " parts\n";
foreach $p (@parts) {
    next unless defined($p) && length($p) > 2;
    ($head, $data) = split(/\r\n\r\n/, $p, 2);
    $data =~ s/\r\n$//;
    ($name) = $head =~ /name="([^"]*)"/;
    if ($head =~ /filename="([^"]*)"/) {
        ($fn = $1) =~ s/.*[\\\/]//;
        open(OUT, ">up_$fn") || die "write: $!";
        binmode(OUT);
        print OUT $data;
        close(OUT);
        printf("file %s -> up_%s, %d bytes, %d NULs\n", $name, $fn, length($data), ($data =~ tr/\0//));
    } else {
        print "field $name = [$data]\n";
    }
}
@st = stat("up_cat.gif"); print "size on disk $st[7]\n";
open(IN, "up_cat.gif"); $c = getc(IN); seek(IN, 6, 0); read(IN, $x, 3); print "first $c, tell ", tell(IN), ", bytes ", join(",", unpack("C*", $x)), "\n"; close IN;
unlink("up_cat.gif") || print "unlink failed\n"; print -e "up_cat.gif" ? "still\n" : "removed\n";
--- stdout
read 195 of 195
6 parts
field title = [My pic]
file file -> up_cat.gif, 14 bytes, 1 NULs
size on disk 14
first G, tell 9, bytes 0,1,2
removed
