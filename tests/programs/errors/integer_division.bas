# Integer division by a divisor that rounds to 0 is a run-time error.
# exit: 1
# error: Division by zero
    print 7 \ 0.4
    end
