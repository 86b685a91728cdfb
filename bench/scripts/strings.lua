-- String building: appending pieces to a line, and joining short lists.
local i = 0
local total = 0
local line = ""
while i < 1000000 do
  line = line .. "item" .. i .. ";"
  if #line > 1000 then
    total = total + #line
    line = ""
  end
  i = i + 1
end
total = total + #line
local j = 0
local count = 0
while j < 100000 do
  local parts = {}
  local k = 0
  while k < 10 do
    parts[#parts + 1] = j + k
    k = k + 1
  end
  local s = table.concat(parts, ",")
  count = count + #s
  j = j + 1
end
print(total .. " " .. count)
