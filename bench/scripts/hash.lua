-- Building and reading a hash of 8,000 keys, ten times over.
local total = 0
for round = 0, 9 do
  local h = {}
  for i = 0, 7999 do
    h["key" .. i] = i + round
  end
  for i = 0, 7999 do
    total = total + h["key" .. i]
  end
  local count = 0
  for _ in pairs(h) do count = count + 1 end
  total = total + count
end
print(total)
