# Sums the third field of every record.
{ sum += $3 }
END { print sum + 0 }
