-- strings: short string building and comparison on global variables.
--
--   s = ""           (string)
--   n = 0            (integer)
--   FOR i = 1 TO 1000000
--       IF LEN(s) < 100 THEN s = s & "x" ELSE s = ""
--       IF s < "xxxxxxxxxx" THEN n = n + 1
--   NEXT
--   PRINT "checksum " & n   -> checksum 99009
--
-- s only ever holds x's, so the comparison (byte-wise, lexicographic) holds
-- exactly when s is shorter than ten characters. s cycles through lengths
-- 1..100, 0 (101 iterations, 10 hits each); 9900 full cycles and then
-- lengths 1..100 once more give n = 99000 + 9 = 99009.

s = ""
n = 0
for i = 1, 1000000 do
  if #s < 100 then s = s .. "x" else s = "" end
  if s < "xxxxxxxxxx" then n = n + 1 end
end
print("checksum " .. n)
