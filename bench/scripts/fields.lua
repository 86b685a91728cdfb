-- Sums the third field of every record.
local sum = 0
for l in io.lines(arg[1]) do
  local _, _, x = l:match("^%s*(%S+)%s+(%S+)%s+(%S+)")
  sum = sum + tonumber(x)
end
print(sum)
