-- arrays: fill a Double array of 5 million elements and sum it.
--   DIM a(4999999) AS DOUBLE
--   FOR i = 0 TO 4999999: a(i) = i * 0.5: NEXT
--   FOR i = 0 TO 4999999: total = total + a(i): NEXT
--   PRINT "checksum " & total   (general format, 9 digits: 6.24999875E12)
a = {}
total = 0.0
for i = 0, 4999999 do a[i] = i * 0.5 end
for i = 0, 4999999 do total = total + a[i] end
print("checksum " .. string.format("%.9G", total):gsub("E%+", "E"):gsub("0+E", "E"):gsub("%.E", "E"))
