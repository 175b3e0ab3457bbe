-- sort_integers: one million integers already in ascending order, sorted
-- with table.sort.
local a = {}
for i = 1, 1000000 do a[i] = i - 1 end
table.sort(a)
print(string.format("checksum %d", a[1] + a[500001] + a[1000000]))
