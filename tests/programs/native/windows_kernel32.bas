# A program declares kernel32 calls as it would on Windows and gets the
# Windows conventions: TRUE and FALSE, lengths, ANSI buffers filled in place
# (a short list passes a String variable's own characters; a long list takes
# buffers by address, here fields of structures), the last-error code, and
# SYSTEMTIME and LARGE_INTEGER records. Files are made with the C library.
# The program runs in a folder of its own.
# env: BASALT_KERNEL32_TEST=some value
# env: BASALT_WINDOWS_DIR={work}/windows
# expect: 5
# expect: abc
# expect: abcdef
# expect: 10 some value
# expect: -1 0
# expect: 203
# expect: 1 0 183
# expect: 16 -1
# expect: 1 1 0 80
# expect: 1 1 1
# expect: -1 -1
# expect: -1 -1
# expect: -1 -1
# expect: -1
# expect: -1 16
# expect: -1 -1
# expect: 1
# expect: /sub
# expect: -1 0
# expect: 1 -1
# expect: end
# file: c.txt "data"
# absent: a.txt
# absent: b.txt
.global buffer string 0
.global number double 0
.global handle double 1
    dim buffer
    dim number
    dim handle
    structure declare s.0 (fixstr * 260)
    structure declare s.1 (long)
    structure declare s.2 (word, word, word, word, word, word, word, word)
    structure declare s.3 (long, long)
    print DllFunctionCall(long long "kernel32.dll" "lstrlenA" (string "hello"))
    let buffer = "          "
    libfunction long "kernel32.dll" "lstrcpyA" (string buffer, string "abc")
    print LeftStr(buffer, 3)
    libfunction long "kernel32.dll" "lstrcatA" (string buffer, string "def")
    print LeftStr(buffer, 6)
    libfunction long "KERNEL32" "SetEnvironmentVariableA" (string "BASALT_KERNEL32_NEW", string "other")
    let number = DllFunctionCall(long long "kernel32.dll" "GetEnvironmentVariableA" (string "BASALT_KERNEL32_TEST", long StructAddress(0), long 260))
    print NumToStr(number) + " " + LeftStr(s.0.fixstr.0, number)
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "GetEnvironmentVariableA" (string "BASALT_KERNEL32_NEW", long StructAddress(0), long 3)) = 6) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetEnvironmentVariableA" (string "BASALT_NOT_SET", long StructAddress(0), long 260)))
    print DllFunctionCall(long long "kernel32.dll" "GetLastError")
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "CreateDirectoryA" (string "d", long 0))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "CreateDirectoryA" (string "d", long 0))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetLastError"))
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "GetFileAttributesA" (string "d"))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetFileAttributesA" (string "missing")))
    let handle = DllFunctionCall(long long "libc.so.6" "fopen" (string "a.txt", string "w"))
    libfunction long "libc.so.6" "fputs" (string "data", long handle)
    libfunction long "libc.so.6" "fclose" (long handle)
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "CopyFileA" (string "a.txt", string "b.txt", long 1))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "CopyFileA" (string "a.txt", string "b.txt", long 0))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "CopyFileA" (string "a.txt", string "b.txt", long 1))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetLastError"))
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "MoveFileA" (string "b.txt", string "c.txt"))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "DeleteFileA" (string "a.txt"))) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "RemoveDirectoryA" (string "d")))
    libfunction long "kernel32.dll" "GetLocalTime" (long StructAddress(2))
    print NumToStr(s.2.word.0 >= 2020) + " " + NumToStr(s.2.word.1 >= 1 and s.2.word.1 <= 12)
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "QueryPerformanceFrequency" (long StructAddress(3))) * s.3.long.0 = 1000000000) + " " + NumToStr(s.3.long.1 = 0)
    let number = DllFunctionCall(long long "kernel32.dll" "GetTickCount")
    libcall "kernel32.dll" "Sleep" (long 30)
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "GetTickCount") - number >= 30) + " " + NumToStr(DllFunctionCall(long long "winmm.dll" "timeGetTime") > 0)
    let buffer = "                                                                                                    "
    print DllFunctionCall(long long "kernel32.dll" "GetTempPathA" (long 100, string buffer)) > 0
    let number = DllFunctionCall(long long "kernel32.dll" "GetWindowsDirectoryA" (long StructAddress(0), long 260))
    print NumToStr(RightStr(LeftStr(s.0.fixstr.0, number), 8) = "/windows") + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "GetFileAttributesA" (string LeftStr(s.0.fixstr.0, number))))
    structure s.1.long.0 = 260
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "GetComputerNameA" (long StructAddress(0), long StructAddress(1))) = 1) + " " + NumToStr(s.1.long.0 > 0)
    libfunction long "kernel32.dll" "CreateDirectoryA" (string "sub", long 0)
    print DllFunctionCall(long long "kernel32.dll" "SetCurrentDirectoryA" (string "sub"))
    let buffer = Spaces(300)
    let number = DllFunctionCall(long long "kernel32.dll" "GetCurrentDirectoryA" (long 300, string buffer))
    print RightStr(LeftStr(buffer, number), 4)
    print NumToStr(DllFunctionCall(long long "kernel32.dll" "GetCurrentDirectoryA" (long 2, string buffer)) = number + 1) + " " + NumToStr(DllFunctionCall(long long "kernel32.dll" "SetCurrentDirectoryA" (string "missing")))
    structure s.1.long.0 = 260
    print NumToStr(DllFunctionCall(long long "advapi32.dll" "GetUserNameA" (long StructAddress(0), long StructAddress(1)))) + " " + NumToStr(s.1.long.0 > 1)
    print "end"
    end
