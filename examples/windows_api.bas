# A program written for Windows: it declares its calls from kernel32.dll and
# user32.dll, as it would there, and Basalt answers them on Linux. Buffers are
# passed by address (the fixed-length field of a structure) or, in a short
# list, as a String variable that the call fills in place.
# env: BASALT_DIALOG_ANSWERS=yes
# env: GREETING=hello from the environment
# expect: lstrlenA 11
# expect: lstrcpyA Windows
# expect: GetEnvironmentVariableA 26 hello from the environment
# expect: Sleep waited at least 20 ms: -1
# expect: GetFileAttributesA of a missing file: -1
# expect: MessageBoxA answered 6
.global length double 0
.global start double 1
.global buffer string 0

    dim length
    dim start
    dim buffer
    structure declare s.0 (fixstr * 100)
    print "lstrlenA " + NumToStr(DllFunctionCall(long long "kernel32.dll" "lstrlenA" (string "Hello Linux")))
    let buffer = Spaces(7)
    libfunction long "kernel32.dll" "lstrcpyA" (string buffer, string "Windows")
    print "lstrcpyA " + buffer
    let length = DllFunctionCall(long long "kernel32.dll" "GetEnvironmentVariableA" (string "GREETING", long StructAddress(0), long 100))
    print "GetEnvironmentVariableA " + NumToStr(length) + " " + LeftStr(s.0.fixstr.0, length)
    let start = DllFunctionCall(long long "kernel32.dll" "GetTickCount")
    libcall "kernel32.dll" "Sleep" (long 20)
    print "Sleep waited at least 20 ms: " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetTickCount") - start >= 20)
    print "GetFileAttributesA of a missing file: " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetFileAttributesA" (string "no such file")))
    print "MessageBoxA answered " + NumToStr(DllFunctionCall(long long "user32.dll" "MessageBoxA" (long 0, string "Continue?", string "Example", long 4)))
    end
