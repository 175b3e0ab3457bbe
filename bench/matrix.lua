-- matrix: a 400 x 400 table of rows (1-based), filled once and then read ten
-- times by rows and by columns at once; rows hoisted into locals.
local n = 400
local a = {}
for i = 1, n do
  local row = {}
  for j = 1, n do row[j] = ((i - 1) * (j - 1)) % 17 end
  a[i] = row
end
local total = 0
for r = 1, 10 do
  for i = 1, n do
    local ai = a[i]
    for j = 1, n do
      total = total + ai[j] * a[j][i]
    end
  end
end
print("checksum " .. total)
