-- fib: the recursive Fibonacci function of 27.
--   FUNCTION Fib(n AS LONG): IF n < 2 THEN Fib = n ELSE Fib = Fib(n - 1) + Fib(n - 2)
--   PRINT "checksum " & Fib(27)       -> checksum 196418
function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print("checksum " .. fib(27))
