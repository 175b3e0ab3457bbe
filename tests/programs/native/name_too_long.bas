# Names are at most 100 bytes long: a longer one stops the program.
# exit: 1
# error: function name of 101 bytes in a library call: names are at most 100 bytes long
    libcall "libbasalt_test.so" "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    end
