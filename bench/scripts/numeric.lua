-- Integer and float arithmetic with a modulus, five million passes.
local i = 0
local sum = 0
local f = 0.0
while i < 5000000 do
  sum = (sum + i * 7) % 1000003
  f = f + i * 0.5
  i = i + 1
end
print(sum .. " " .. string.format("%d", f))
