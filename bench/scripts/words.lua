-- Word frequencies: the number of distinct words and the 20 most frequent, most frequent first
-- (equal counts in word order).
local count = {}
for l in io.lines(arg[1]) do
  for w in l:gmatch("%S+") do
    count[w] = (count[w] or 0) + 1
  end
end
local order = {}
for w in pairs(count) do order[#order + 1] = w end
table.sort(order, function(a, b)
  if count[a] ~= count[b] then return count[a] > count[b] end
  return a < b
end)
print(#order)
for i = 1, 20 do print(order[i] .. " " .. count[order[i]]) end
