# The logarithm of zero is a division by zero.
# exit: 1
# error: Floating point division by zero
    print NumToStr(Ln(0))
    end
