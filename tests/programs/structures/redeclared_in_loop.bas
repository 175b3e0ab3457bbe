# Fields assigned and read in a loop, where each pass declares the structures
# again with their fields in another order: every pass finds field 1 where the
# latest declaration put it. A declaration adds the new fields' bytes after
# the old ones, which keep their values (seen through a copy onto three Long
# fields); an array of structures starts afresh.
# expect: 1001 0 1001
# expect: 0
# expect: 1001 1002 1002
# expect: 1792
# expect: 1003 1002 1003
# expect: 0
.global i long 0
    dim i
    structure declare s.1 (long, long, long)
    for i = 1 to 3 step 1, done
top:
    ifnot i = 2 goto first_layout
    structure declare s.0 (double, long)
    structure declare array 0 (1) (byte, byte, byte, byte, long)
    goto declared
first_layout:
    structure declare s.0 (long, double)
    structure declare array 0 (1) (long, byte, byte, byte, byte)
declared:
    structure s.0.long.1 = 1000 + i
    structurecopy s.1 = s.0
    print NumToStr(s.1.long.1) + " " + NumToStr(s.1.long.2) + " " + NumToStr(s.0.long.1)
    structureelement sa.0.byte.1(1) = 7
    print sa.0.long.0(1)
    next top
done:
    end
