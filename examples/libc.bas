# Calling the C library and the maths library of the system by their Linux
# names: string and number functions, and a buffer that the C function fills
# (a String variable passed in a short list is filled in place).
# expect: length 13
# expect: upper 81
# expect: atoi 1234
# expect: pow 1024
# expect: copied into the buffer
# expect: PATH is set: -1
.global text string 0
.global buffer string 1

    dim text
    dim buffer
    let text = "Hello, world!"
    print "length " + NumToStr(DllFunctionCall(long long "libc.so.6" "strlen" (string text)))
    print "upper " + NumToStr(DllFunctionCall(long long "libc.so.6" "toupper" (long 113)))
    print "atoi " + NumToStr(DllFunctionCall(long long "libc.so.6" "atoi" (string "1234")))
    print "pow " + NumToStr(DllFunctionCall(double double "libm.so.6" "pow" (double 2, double 10)))
    let buffer = "                      "
    libfunction long "libc.so.6" "strcpy" (string buffer, string "copied into the buffer")
    print buffer
    print "PATH is set: " + NumToStr(DllFunctionCall(long long "libc.so.6" "getenv" (string "PATH")) <> 0)
    end
