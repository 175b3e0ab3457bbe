-- sort_doubles: one million random doubles from the runtime's generator
-- (seed := seed * 134775813 + 1 mod 2^32, value seed / 2^32), sorted with
-- table.sort.
local a = {}
local seed = 0
for i = 1, 1000000 do
  seed = (seed * 134775813 + 1) & 0xFFFFFFFF
  a[i] = seed / 4294967296.0
end
table.sort(a)
local function whole(x) return math.floor(x * 100000000) end
print(string.format("checksum %d", whole(a[1]) + whole(a[500000]) + whole(a[1000000])))
