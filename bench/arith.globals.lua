-- arith: numeric loop on global variables.
--
--   a = 0            (integer)
--   d = 0.0          (double)
--   FOR i = 1 TO 10000000
--       a = a + 3
--       d = d + i * 0.5
--   NEXT
--   PRINT a          -> 30000000
--   PRINT d          -> 25000002500000
--   PRINT "checksum " & a   -> checksum 30000000
--
-- Numbers print like Basalt's PRINT: an integral value as a plain integer,
-- any other value as fixed with 9 decimals (%.9f). Every partial sum of d is
-- a multiple of 0.5 below 2^52, so d is exact in all three languages.

local function fmt(x)
  if math.type(x) == "integer" then
    return tostring(x)
  elseif x == math.floor(x) and math.abs(x) < 2^63 then
    return tostring(math.tointeger(x))
  else
    return string.format("%.9f", x)
  end
end

a = 0
d = 0.0
for i = 1, 10000000 do
  a = a + 3
  d = d + i * 0.5
end
print(fmt(a))
print(fmt(d))
print("checksum " .. fmt(a))
