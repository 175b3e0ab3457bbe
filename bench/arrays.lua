-- arrays: fill a Double array of 5 million elements and sum it, with locals
-- and a 1-based table (the array part of a Lua table).
--   PRINT "checksum " & total   (general format, 9 digits: 6.24999875E12)
local a = {}
for i = 1, 5000000 do a[i] = (i - 1) * 0.5 end
local total = 0.0
for i = 1, 5000000 do total = total + a[i] end
print("checksum " .. string.format("%.9G", total):gsub("E%+", "E"):gsub("0+E", "E"):gsub("%.E", "E"))
