# Recursion without end stops with a clean run-time error.
# exit: 1
# error: stack overflow
.sub Forever
    call Forever
    endbody
.end
    call Forever
    end
