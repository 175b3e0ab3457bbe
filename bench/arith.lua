-- arith: a numeric loop, with locals (see arith.bas).
--   a = a + 3 (integer); d = d + i * 0.5 (double), for i = 1 to 10000000
--   prints a, d and "checksum " & a  -> checksum 30000000
local function fmt(x)
  if math.type(x) == "integer" then
    return tostring(x)
  elseif x == math.floor(x) and math.abs(x) < 2^63 then
    return tostring(math.tointeger(x))
  else
    return string.format("%.9f", x)
  end
end

local a, d = 0, 0.0
for i = 1, 10000000 do
  a = a + 3
  d = d + i * 0.5
end
print(fmt(a))
print(fmt(d))
print("checksum " .. fmt(a))
