# Naming a field beyond a structure's field list is a run-time error.
# expect: 1
# exit: 1
# error: field 2 does not exist (the structure has 2 fields)
    structure declare s.0 (long, byte)
    structure s.0.byte.1 = 1
    print s.0.byte.1
    structure s.0.long.2 = 5
    end
