# Recursive functions: factorial, Fibonacci, and a recursion 100,000 levels
# deep; locals of each depth are kept apart.
# expect: 3628800
# expect: 6765
# expect: 100000
.sub Factorial
    ifnot p.long.0 <= 1 goto recurse
    result 1
    endbody
recurse:
    result p.long.0 * UserFunctionCall(5 Factorial (long p.long.0 - 1))
    endbody
.end
.sub Fibonacci
    ifnot p.long.0 < 2 goto fib_recurse
    result p.long.0
    endbody
fib_recurse:
    result UserFunctionCall(5 Fibonacci (long p.long.0 - 1)) + UserFunctionCall(5 Fibonacci (long p.long.0 - 2))
    endbody
.end
.sub Depth
    dim l.long.0
    let l.long.0 = p.long.0
    ifnot p.long.0 > 0 goto bottom
    result UserFunctionCall(5 Depth (long p.long.0 - 1)) + 1
    ifnot l.long.0 = p.long.0 goto broken
    endbody
bottom:
    result 0
    endbody
broken:
    result -1000000
    endbody
.end
    print UserFunctionCall(5 Factorial (long 10))
    print UserFunctionCall(5 Fibonacci (long 20))
    print UserFunctionCall(5 Depth (long 100000))
    end
