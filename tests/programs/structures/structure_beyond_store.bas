# Naming a structure beyond the end of the store is a run-time error.
# expect: 0
# exit: 1
# error: structure 3 does not exist
    structure declare s.2 (long)
    print s.2.long.0
    print s.3.long.0
    end
