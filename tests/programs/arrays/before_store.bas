# A subscript that lands before the start of the store is a run-time error.
# exit: 1
# error: lies before the start of its store
    dim array long 0 (3)
    print a.long.0(-1)
    end
