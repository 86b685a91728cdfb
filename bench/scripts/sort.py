# Sorting 15,000 numbers (numerically) and 15,000 strings (by bytes), 20 times each.
nums = []
strs = []
x = 1
for i in range(15000):
    x = (x * 75 + 74) % 65537
    nums.append(x)
    strs.append("s" + str(x))
check = 0
for rnd in range(20):
    n = sorted(nums)
    s = sorted(strs)
    check += n[rnd] + n[14999 - rnd] + len(s[7000 + rnd])
print("%d %d %d %s %s %s %d" % (n[0], n[7500], n[14999], s[0], s[7500], s[14999], check))
