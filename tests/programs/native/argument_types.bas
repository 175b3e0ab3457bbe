# Arguments and results of every type through the test library: short lists
# (1 or 2 arguments) round integers to even and pass a Double as 8 bytes; long
# lists (3 and more, or counted down from 255) cut Byte, Short and Word to their
# width and pass Single and Double as 4-byte singles. A result type of Short
# or Word keeps the low 16 bits only when the call has no arguments; the push
# kind of the expression then converts the captured number.
# expect: 5
# expect: 2
# expect: 65535
# expect: -1
# expect: -25536
# expect: 65535
# expect: 6
# expect: 3.500000000
# expect: 1069547520
# expect: 1069547520
# expect: 0
# expect: 31
# expect: 44 4464 -5 65535 7 0.25 0.5 txt
# expect: []
    print DllFunctionCall(long long "libbasalt_test.so" "tl_add" (long 2, long 3))
    print DllFunctionCall(long long "libbasalt_test.so" "tl_add" (long 2.5, integer 0.5))
    print DllFunctionCall(long short "libbasalt_test.so" "tl_all_ones")
    print DllFunctionCall(long short "libbasalt_test.so" "tl_all_ones" (long 0))
    print DllFunctionCall(short long "libbasalt_test.so" "tl_forty_thousand")
    print DllFunctionCall(word long "libbasalt_test.so" "tl_all_ones" (long 0))
    print DllFunctionCall(double double "libbasalt_test.so" "tl_multiply" (double 1.5, double 4))
    print DllFunctionCall(double double "libbasalt_test.so" "tl_half" (long 7))
    print DllFunctionCall(long long "libbasalt_test.so" "tl_single_bits" longlist (single 1.5))
    print DllFunctionCall(long long "libbasalt_test.so" "tl_single_bits" longlist (double 1.5))
    print DllFunctionCall(long long "libbasalt_test.so" "tl_single_bits" (double 1.5))
    print DllFunctionCall(long long "libbasalt_test.so" "tl_record" (byte 300, short 70000, long -5, word -1, long 7, single 0.25, double 0.5, string "txt"))
    print DllFunctionCall(string string "libbasalt_test.so" "tl_record_text")
    print "[" + DllFunctionCall(string string "libbasalt_test.so" "tl_null_text") + "]"
    end
