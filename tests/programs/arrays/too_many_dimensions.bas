# exit: 1
# error: at most five dimensions
    dim array long 0 (1, 1, 1, 1, 1, 1)
    end
