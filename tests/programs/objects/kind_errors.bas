# An index beyond a kind's list is a run-time error naming the object.
# exit: 1
# error: stringlist 4 does not exist (4 declared)
    dim g.stringlist.3
    print stringlist.4.Count
