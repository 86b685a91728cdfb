# Decodes URL-encoded query strings: pairs, their total decoded length, and every
# 20000th line decoded.
BEGIN { hex = "0123456789ABCDEF" }
function decode(s,    out, i, c) {
    gsub(/\+/, " ", s)
    out = ""
    while ((i = index(s, "%")) > 0) {
        c = (index(hex, toupper(substr(s, i + 1, 1))) - 1) * 16 + index(hex, toupper(substr(s, i + 2, 1))) - 1
        out = out substr(s, 1, i - 1) sprintf("%c", c)
        s = substr(s, i + 3)
    }
    return out s
}
{
    n = split($0, p, "&")
    shown = ""
    for (j = 1; j <= n; j++) {
        eq = index(p[j], "=")
        k = substr(p[j], 1, eq - 1)
        v = decode(substr(p[j], eq + 1))
        pairs++
        bytes += length(k) + length(v)
        if (line % 20000 == 0) shown = shown k "=[" v "] "
    }
    if (line % 20000 == 0) print shown
    line++
}
END { print pairs + 0, bytes + 0 }
