# Reading past the end of an array's store is a run-time error; writing there
# extends a numeric store.
# expect: 9
# exit: 1
# error: beyond the end of its store
    dim array long 0 (3)
    letelement a.long.0(10) = 9
    print a.long.0(10)
    print a.long.0(20)
    end
