# The system's own C and maths libraries, called by their Linux names.
# expect: 11
# expect: -1
# expect: 1
# expect: 1024
# expect: 0.500000000
    dim g.double.0
    print DllFunctionCall(long long "libc.so.6" "strlen" (string "hello world"))
    let g.double.0 = DllFunctionCall(long long "libc.so.6" "getpid")
    print g.double.0 = DllFunctionCall(long long "kernel32.dll" "GetCurrentProcessId")
    print DllFunctionCall(double double "libm.so.6" "cos" (double 0))
    print DllFunctionCall(double double "libm.so.6" "pow" (double 2, double 10))
    print DllFunctionCall(double double "LIBM.SO.6" "pow" (double 0.25, double 0.5))
    end
