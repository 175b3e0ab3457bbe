-- fields: reading and writing the fields of a record (a table with named
-- fields) in a loop.
local p = {x = 0, y = 0, z = 0.0}
for i = 1, 3000000 do
  p.x = (p.x + i) & 1048575
  p.y = p.y + 1
  p.z = p.z + (p.x & 255)
end
print(string.format("checksum %d %d", p.x + p.y, math.tointeger(p.z)))
