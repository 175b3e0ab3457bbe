# GetAsyncKeyState and GetKeyState answer from the console's key queue:
# 1 while a key with the virtual-key code waits or after it was read, until
# GetAsyncKeyState for that key; GetKeyState only looks. Neither takes the
# key off the queue. Letters are upper-case ASCII (Ctrl+C is C), the arrows
# 37-40, F1 112; codes without a key here or out of range give 0.
# expect-raw: "1 1 1 1 1\r\n0 0 0 0 0\r\n[a] 1 0 0\r\n1 1 1 0\r\n[\x03] 1 0\r\n"
# keys: a{Up}{F1}{Ctrl+C}
.global k string 0
    dim k
    # waiting: a, Up, F1, C; not B, Esc, 97 (lower-case a is not a code)
    print NumToStr(DllFunctionCall(long long "user32.dll" "GetKeyState" (long 65))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 65))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 38))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 112))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 67)))
    print NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 66))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 27))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 97))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 0))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 300)))
    # read: pressed since the last call once, then not
    let k = KeyInput()
    print "[" + k + "] " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 65))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 65))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetKeyState" (long 65)))
    # GetKeyState keeps the read key's state for the next GetAsyncKeyState
    let k = KeyInput()
    print NumToStr(DllFunctionCall(long long "user32.dll" "GetKeyState" (long 38))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetKeyState" (long 38))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 38))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 38)))
    # the keys are still there for the program's own reads
    let k = KeyInput()
    let k = KeyInput()
    print "[" + k + "] " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 67))) + " " + NumToStr(DllFunctionCall(long long "user32.dll" "GetAsyncKeyState" (long 67)))
    end
