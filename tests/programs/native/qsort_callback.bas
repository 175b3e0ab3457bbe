# The C library's qsort sorts an Integer array of the program, calling back a
# comparison handler of the program with the addresses of two elements; the
# handler reads them with memcpy into variables whose addresses VarAddress
# gives (the address of an empty string is 0).
# expect:  7 -3 12 0 5 -8 3 1
# expect:  -8 -3 0 1 3 5 7 12
# expect: -1
.global left long 1
.global right long 2
.global i long 3
.global line string 0
.sub Compare
    libfunction long "libc.so.6" "memcpy" (long VarAddress(left), long p.double.0, long 4)
    libfunction long "libc.so.6" "memcpy" (long VarAddress(right), long p.double.1, long 4)
    result (left < right) - (left > right)
    endbody
.end
.sub Show
    let line = ""
    for i = 0 to 7 step 1, shown
show_one:
    let line = line + " " + NumToStr(a.long.0(i))
    next show_one
shown:
    result line
    endbody
.end
    dim left
    dim right
    dim i
    dim line
    dim array long 0 (7)
    fill long 0 = 7, -3, 12, 0, 5, -8, 3, 1
    print UserFunctionCall(0 Show)
    libcall "libc.so.6" "qsort" (long VarAddress(a.long.0(0)), long 8, long 4, long CallbackAddress(Compare, 2))
    print UserFunctionCall(0 Show)
    dim g.string.1
    print VarAddress(g.string.1) = 0
    end
