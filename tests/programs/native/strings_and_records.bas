# A short list passes a String variable's own characters, so the callee fills
# the variable in place, and the written-back argument slot holds the filled
# text; a long list passes a copy and leaves the variable as it was. A
# structure's address lets the callee read and fill its fields; arguments come
# back in the slots of the next call level, numbers as evaluated.
# expect: 5 ABCDE ABCDE
# expect: 5 hello hello
# expect: 3 xyz
# expect: 10
# expect: 10 20 30 40
# expect: 7 2.5
.global text string 0
.global other string 1
    dim text
    dim other
    let text = "hello"
    print NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_fill" (string text))) + " " + text + " " + NextParamString(0)
    let text = "hello"
    print NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_fill" longlist (string text))) + " " + text + " " + NextParamString(0)
    let other = "xyz"
    libcall "libbasalt_test.so" "tl_fill" (string other + "")
    print NumToStr(Length(NextParamString(0))) + " " + other
    structure declare s.0 (long, long, long, long)
    structure s.0.long.0 = 1
    structure s.0.long.1 = 2
    structure s.0.long.2 = 3
    structure s.0.long.3 = 4
    print DllFunctionCall(long long "libbasalt_test.so" "tl_fill_rect" (long StructAddress(0)))
    print NumToStr(s.0.long.0) + " " + NumToStr(s.0.long.1) + " " + NumToStr(s.0.long.2) + " " + NumToStr(s.0.long.3)
    libfunction long "libbasalt_test.so" "tl_add" (long 7, double 2.5)
    print NumToStr(NextParamNumber(0)) + " " + NumToStr(NextParamNumber(1))
    end
