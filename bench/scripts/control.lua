-- Loop control: next on one pass in five, an inner loop left by last on the others.
local i = 0
local sum = 0
while i < 2000000 do
  i = i + 1
  if i % 5 ~= 0 then
    local k = 0
    while true do
      k = k + 1
      if k > 2 then break end
    end
    sum = sum + k + i % 3
  end
end
print(sum)
