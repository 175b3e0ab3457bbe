# Fields of structure-array elements. The element is chosen from the unrounded
# sum of the subscripts: assignments truncate it, reads round it (ties to
# even), so with lower bound 1 element 1.6 is element 1 when assigned and
# element 2 when read. The array fields of an array of structures are one
# global array shared by all elements.
# expect: 20
# expect: 10
# expect: 20
# expect: 11
# expect: 20
# expect: [xy]
# expect: 10
# expect: 4464
# expect: 4464
# expect: 11
    structure declare array 3 (1 to 5) (long, fixstr * 2, array short 4 (2))
    structureelement sa.3.long.0(1) = 10
    structureelement sa.3.long.0(2) = 20
    print sa.3.long.0(1.6)
    print sa.3.long.0(1.4)
    print sa.3.long.0(2.5)
    structureelement sa.3.long.0(1.6) = 11
    print sa.3.long.0(1)
    print sa.3.long.0(2)
    structureelement sa.3.fixstr.1(3) = "xyz"
    print "[" + sa.3.fixstr.1(3) + "]"
    print StructSize(sa.3(2))
    structureelement sa.3.15.2(1)(14) = 70000
    print sa.3.15.2(5)(14)
    print a.short.4(14)
    structure declare s.0 (long)
    structurecopy s.0 = sa.3(1)
    print s.0.long.0
    end
