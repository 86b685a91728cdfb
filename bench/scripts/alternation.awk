# Counts the lines that match an alternation.
/error|fatal|panic/ { n++ }
END { print n + 0 }
