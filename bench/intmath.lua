-- intmath: integer arithmetic (%, //, &, |, comparisons) on local integers.
--   a = (a * 31 + i) MOD 65521; b = (i \ 3) AND 1023
--   IF a > b THEN c = c + 1
--   d = ((d + (a AND b)) OR 1) AND 65535
local a, b, c, d = 0, 0, 0, 0
for i = 1, 5000000 do
  a = (a * 31 + i) % 65521
  b = (i // 3) & 1023
  if a > b then c = c + 1 end
  d = ((d + (a & b)) | 1) & 65535
end
print("checksum " .. a .. " " .. c .. " " .. d)
