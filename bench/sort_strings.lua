-- sort_strings: 200,000 strings "k" .. a random number below a billion from
-- the runtime's generator (seed := seed * 134775813 + 1 mod 2^32, number the
-- high 32 bits of seed * 10^9), sorted with table.sort (byte order).
local a = {}
local seed = 0
for i = 1, 200000 do
  seed = (seed * 134775813 + 1) & 0xFFFFFFFF
  a[i] = "k" .. ((seed * 1000000000) >> 32)
end
table.sort(a)
print("checksum " .. a[1] .. " " .. a[100001] .. " " .. a[200000])
