# A long list holds at most 20 arguments: 21 stop the program before any is
# evaluated.
# exit: 1
# error: library call with 21 arguments: at most 20 arguments can be passed
    libcall "libbasalt_test.so" "tl_add" (long 1, long 2, long 3, long 4, long 5, long 6, long 7, long 8, long 9, long 10, long 11, long 12, long 13, long 14, long 15, long 16, long 17, long 18, long 19, long 20, long 21)
    end
