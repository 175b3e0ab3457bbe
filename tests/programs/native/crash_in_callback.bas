# A crash in a native call made inside a callback handler is not one of the
# errors the callback's guard discards: it ends the program too.
# exit: 1
# error: the native function tl_crash of library basalt_test.dll crashed: arithmetic fault
.sub Handler
    libcall "basalt_test.dll" "tl_crash" (long 1)
    endbody
.end
    libcall "libbasalt_test.so" "tl_invoke" (long CallbackAddress(Handler, 0), long 0, long 1)
    print "not reached"
    end
