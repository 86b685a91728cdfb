# String building: appending pieces to a line, and joining short lists.
i = 0
total = 0
line = ""
while i < 1000000:
    line += "item" + str(i) + ";"
    if len(line) > 1000:
        total += len(line)
        line = ""
    i += 1
total += len(line)
j = 0
count = 0
while j < 100000:
    parts = []
    k = 0
    while k < 10:
        parts.append(str(j + k))
        k += 1
    s = ",".join(parts)
    count += len(s)
    j += 1
print(total, count)
