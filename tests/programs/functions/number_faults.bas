# The square root of a negative number is an invalid operation: the program
# stops with a run-time error.
# exit: 1
# error: Invalid floating point operation: square root of -1
    print NumToStr(Sqrt(-1))
    end
