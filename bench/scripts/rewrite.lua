-- Rewrites every user@host token as "host!user"; prints the count and the length of the text.
local n, len = 0, 0
for l in io.lines(arg[1], "L") do
  local r, k = l:gsub("([%w_]+)@([%w_]+)", "%2!%1")
  n = n + k
  len = len + #r
end
print(n .. " " .. len)
