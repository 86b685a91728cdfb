-- Counts the lines that match an alternation (Lua patterns have none: one search each).
local n = 0
for l in io.lines(arg[1]) do
  if l:find("error", 1, true) or l:find("fatal", 1, true) or l:find("panic", 1, true) then
    n = n + 1
  end
end
print(n)
