# fib: the recursive Fibonacci function of 32 (see fib.py for the same work).
.sub Fib
    ifnot p.long.0 < 2 goto recurse
    result p.long.0
    endbody
recurse:
    result UserFunctionCall(5 Fib (long p.long.0 - 1)) + UserFunctionCall(5 Fib (long p.long.0 - 2))
    endbody
.end
    print "checksum " + NumToStr(UserFunctionCall(5 Fib (long 32)))
    end
