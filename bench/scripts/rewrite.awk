# Rewrites every user@host token as "host!user"; prints the count and the length of the text.
{
    s = $0
    out = ""
    while (match(s, /[A-Za-z0-9_]+@[A-Za-z0-9_]+/)) {
        tok = substr(s, RSTART, RLENGTH)
        at = index(tok, "@")
        out = out substr(s, 1, RSTART - 1) substr(tok, at + 1) "!" substr(tok, 1, at - 1)
        s = substr(s, RSTART + RLENGTH)
        n++
    }
    len += length(out s) + 1
}
END { print n + 0, len + 0 }
