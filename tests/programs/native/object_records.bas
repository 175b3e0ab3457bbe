# A rectangle object (type code 68) passes the address of its record in the
# rectangle table: the callee reads and fills left, top, right and bottom. The
# object may be named by index or through a parameter that passes it on.
# expect: 10
# expect: 10 20 30 40
# expect: 100
.sub Pass
    result DllFunctionCall(long long "libbasalt_test.so" "tl_fill_rect" longlist (68 param 0))
    endbody
.end
    object rect.3.Left(1)
    object rect.3.Top(2)
    object rect.3.Right(3)
    object rect.3.Bottom(4)
    print DllFunctionCall(long long "libbasalt_test.so" "tl_fill_rect" longlist (68 3))
    print NumToStr(rect.3.Left) + " " + NumToStr(rect.3.Top) + " " + NumToStr(rect.3.Right) + " " + NumToStr(rect.3.Bottom)
    print UserFunctionCall(5 Pass (ref rect 3 form(8)))
    end
