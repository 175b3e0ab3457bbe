# The library cache: a name is looked up without regard to case and loaded
# once; the names of the original platform (x.dll) find lib<x>.so; a library
# that cannot be loaded shows its message at every call and is never tried
# again; a missing function shows the other message. Both are answered and the
# program goes on after the call's operands, with an empty string and 0 as the
# result of a function form. Forgetting a library drops it from the cache.
# expect: -1
# expect: -1
# expect: 5
# expect: []
# expect: 0
# expect: [] 0
# expect: next
# expect: 0
# expect: 1
# expect: 0
# error: Can't find library
# error: nosuchlib.so
# error: NoSuchLib.so
# error: Can't find function
# error: tl_missing
    dim g.double.0
    dim g.string.0
    libfunction long "libbasalt_test.so" "tl_add" (long 1, long 1)
    let g.double.0 = LibraryHandle("LIBBASALT_TEST.SO")
    print g.double.0 <> 0
    print LibraryHandle("libbasalt_test.so") = g.double.0
    print DllFunctionCall(long long "basalt_test.dll" "tl_add" (long 2, long 3))
    print "[" + DllFunctionCall(string string "nosuchlib.so" "tl_add" (long 2, long 3)) + "]"
    print DllFunctionCall(long long "NoSuchLib.so" "tl_add" (long 2, long 3))
    libfunction long "libbasalt_test.so" "tl_missing" (long 1)
    print "[" + g.string.0 + "] " + NumToStr(DllFunctionCall(long long "libbasalt_test.so" "tl_missing" (long 2, long 3)))
    libcall "libbasalt_test.so" "tl_missing" (long 1, long 2, long 3)
    print "next"
    forgetlibrary "libbasalt_test.so"
    print LibraryHandle("libbasalt_test.so")
    print DllFunctionCall(long long "libbasalt_test.so" "tl_add" (long 0, long 1))
    print LibraryHandle("nosuchlib.so")
    end
