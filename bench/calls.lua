-- calls: a loop of calls of a local function that updates a table passed to
-- it (Lua's by-reference argument) from a number passed by value.
local function accumulate(t, n)
  t[1] = (t[1] + n) & 1048575
  t[2] = t[2] ~ n
end

local t = {0, 0}
for i = 1, 3000000 do
  accumulate(t, i)
end
print("checksum " .. t[1] .. " " .. t[2])
