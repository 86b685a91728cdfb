-- Sorting 15,000 numbers (numerically) and 15,000 strings (by bytes), 20 times each.
local nums, strs = {}, {}
local x = 1
for i = 1, 15000 do
  x = (x * 75 + 74) % 65537
  nums[i] = x
  strs[i] = "s" .. x
end
local check = 0
local n, s
for round = 0, 19 do
  n = {table.unpack(nums)}
  table.sort(n)
  s = {table.unpack(strs)}
  table.sort(s)
  check = check + n[round + 1] + n[15000 - round] + #s[7001 + round]
end
print(string.format("%d %d %d %s %s %s %d", n[1], n[7501], n[15000], s[1], s[7501], s[15000], check))
