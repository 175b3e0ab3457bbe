-- fib: the recursive Fibonacci function of 32.
--   FUNCTION Fib(n AS LONG): IF n < 2 THEN Fib = n ELSE Fib = Fib(n - 1) + Fib(n - 2)
--   PRINT "checksum " & Fib(32)       -> checksum 2178309
function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print("checksum " .. fib(32))
