-- Decodes URL-encoded query strings: pairs, their total decoded length, and every
-- 20000th line decoded.
local pairs_n, bytes, line = 0, 0, 0
local char, tonumber = string.char, tonumber
local function hexbyte(h) return char(tonumber(h, 16)) end
for q in io.lines(arg[1]) do
  local shown = {}
  for pair in q:gmatch("[^&]+") do
    local k, v = pair:match("^([^=]*)=(.*)$")
    v = v:gsub("+", " "):gsub("%%(%x%x)", hexbyte)
    pairs_n = pairs_n + 1
    bytes = bytes + #k + #v
    if line % 20000 == 0 then shown[#shown + 1] = k .. "=[" .. v .. "] " end
  end
  if line % 20000 == 0 then print(table.concat(shown)) end
  line = line + 1
end
print(pairs_n .. " " .. bytes)
