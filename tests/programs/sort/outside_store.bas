# A range that runs past the array's store stops with an error.
# exit: 1
# error: sort: the range from position 0 to 40 lies outside the numeric array store
    dim array integer 0 (3)
    sort a.integer.0(0), a.integer.0(10), 0
    end
