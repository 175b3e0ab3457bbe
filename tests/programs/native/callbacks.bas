# Native code calls back through the entries of CallbackAddress: every handler
# registered for the entry's argument count runs, in registration order, with
# the arguments as signed numbers, and the entry returns the result the last
# one set. A run-time error in a handler is discarded: the entry returns what
# the saved result held and the program goes on. Entry 7 does not exist.
# expect: first -1 2
# expect: second -1 2
# expect: first -1 2
# expect: second -1 2
# expect: 30
# expect: 0 0
# expect: 1 -1
# expect: first -1 2
# expect: second -1 2
# expect: 2 1
# expect: 3 -2
# expect: 4 2
# expect: 5 -3
# expect: 6 3
# expect: 0
# expect: 3
# expect: after error
# expect: 3
.sub First
    print "first " + NumToStr(p.long.0) + " " + NumToStr(p.long.1)
    result 10
    endbody
.end
.sub Second
    print "second " + NumToStr(p.long.0) + " " + NumToStr(p.long.1)
    result p.long.0 + p.long.1 + 14
    endbody
.end
.sub Sum0
    result 0
    endbody
.end
.sub Sum1
    result p.long.0
    endbody
.end
.sub Sum2
    result p.long.0 + p.long.1
    endbody
.end
.sub Sum3
    result p.long.0 + p.long.1 + p.long.2
    endbody
.end
.sub Sum4
    result p.long.0 + p.long.1 + p.long.2 + p.long.3
    endbody
.end
.sub Sum5
    result p.long.0 + p.long.1 + p.long.2 + p.long.3 + p.long.4
    endbody
.end
.sub Sum6
    result p.long.0 + p.long.1 + p.long.2 + p.long.3 + p.long.4 + p.long.5
    endbody
.end
.sub Failing
    result 3
    print 1 / 0
    result 99
    endbody
.end
    dim g.long.0
    dim g.double.0
    let g.double.0 = CallbackAddress(First, 2)
    let g.double.0 = CallbackAddress(Second, 2)
    print DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 2, long 2))
    let g.double.0 = CallbackAddress(Sum0, 0)
    print "0 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 0, long 1)))
    let g.double.0 = CallbackAddress(Sum1, 1)
    print "1 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 1, long 1)))
    let g.double.0 = CallbackAddress(Sum2, 2)
    print "2 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 2, long 1)))
    let g.double.0 = CallbackAddress(Sum3, 3)
    print "3 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 3, long 1)))
    let g.double.0 = CallbackAddress(Sum4, 4)
    print "4 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 4, long 1)))
    let g.double.0 = CallbackAddress(Sum5, 5)
    print "5 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 5, long 1)))
    let g.double.0 = CallbackAddress(Sum6, 6)
    print "6 " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 6, long 1)))
    print CallbackAddress(Sum6, 7)
    let g.double.0 = CallbackAddress(Failing, 6)
    print DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 6, long 1))
    print "after error"
    print DllFunctionCall(long long "libbasalt_test.so" "tl_invoke" (long g.double.0, long 6, long 1))
    end
