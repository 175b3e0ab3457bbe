-- append: text built from two-byte pieces, 500,000 at top level and 500,000
-- in a local function, the way Lua builds text: a table and table.concat.
local parts = {}
for i = 1, 500000 do parts[i] = "ab" end
local s = table.concat(parts)

local function build_local()
  local pieces = {}
  for i = 1, 500000 do pieces[i] = "cd" end
  return #table.concat(pieces)
end

print("checksum " .. (#s + build_local()))
