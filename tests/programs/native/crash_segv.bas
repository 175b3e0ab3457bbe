# A native function that crashes ends the program with a message that names
# it and its library.
# exit: 1
# error: the native function tl_crash of library libbasalt_test.so crashed: segmentation fault
# expect: before
    print "before"
    libcall "libbasalt_test.so" "tl_crash" (long 0)
    print "not reached"
    end
