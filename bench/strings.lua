-- strings: short string building and comparison, with locals (see strings.bas).
--   IF LEN(s) < 100 THEN s = s & "x" ELSE s = ""
--   IF s < "xxxxxxxxxx" THEN n = n + 1          -> checksum 99009
local s, n = "", 0
for i = 1, 1000000 do
  if #s < 100 then s = s .. "x" else s = "" end
  if s < "xxxxxxxxxx" then n = n + 1 end
end
print("checksum " .. n)
