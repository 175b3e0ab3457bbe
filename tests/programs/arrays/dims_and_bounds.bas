# Arrays of one to three dimensions with lower bounds; LowerBound/UpperBound;
# elements in row-major order; subscripts truncate.
# expect: 5 9 5
# expect: 0 2 0 3
# expect: 6
# expect: 23
# expect: 7.500000000
# expect: 7.500000000
# expect: three
    dim array long 0 (5 to 9)
    print NumToStr(LowerBound(a.long.0, 1)) + " " + NumToStr(UpperBound(a.long.0, 1)) + " " + NumToStr(LowerBound(a.long.0, 0))
    dim array integer 1 (2, 3)
    print NumToStr(LowerBound(a.integer.1, 1)) + " " + NumToStr(UpperBound(a.integer.1, 1)) + " " + NumToStr(LowerBound(a.integer.1, 2)) + " " + NumToStr(UpperBound(a.integer.1, 2))
    # a(1, 2) of a(2, 3) is element 1 * 4 + 2 = 6: fill in storage order.
    fill integer 1 = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
    print a.integer.1(1, 2)
    dim array short 2 (1 to 2, 1 to 3, 1 to 4)
    fill short 2 = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23
    print a.short.2(2, 3, 4)
    dim array double 0 (3)
    letelement a.double.0(2.7) = 7.5
    print a.double.0(2)
    print a.double.0(2.2)
    dim array string 0 (1 to 3)
    letelement a.string.0(3) = "three"
    print a.string.0(3)
    end
