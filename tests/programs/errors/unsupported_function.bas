# A built-in function the table knows but this runtime does not evaluate
# stops with its name and number.
# exit: 1
# error: built-in function CursorHandle (number 105) is not supported by this version of the runtime
    print NumToStr(CursorHandle(1))
