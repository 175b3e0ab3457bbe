# REDIM with preservation keeps the first elements and adds zeros; without it
# the array starts empty; a change of the second dimension moves values to
# other subscripts (storage order is kept).
# expect: 1 2 3 0 0
# expect: 0
# expect: 4
# expect: a b
# expect: [xy ]
# expect: 7 0
    dim array long 0 (2)
    fill long 0 = 1, 2, 3
    redim preserve long 0 (4)
    print NumToStr(a.long.0(0)) + " " + NumToStr(a.long.0(1)) + " " + NumToStr(a.long.0(2)) + " " + NumToStr(a.long.0(3)) + " " + NumToStr(a.long.0(4))
    redim long 0 (4)
    print a.long.0(0)
    dim array double 1 (1, 2)
    fill double 1 = 1, 2, 3, 4, 5, 6
    redim preserve double 1 (1, 1)
    print a.double.1(1, 1)
    dim array string 0 (1)
    fill string 0 = "a", "b"
    redim preserve string 0 (3)
    print a.string.0(0) + " " + a.string.0(1)
    dim array fixstr 0 (1) * 3
    letelement a.fixstr.0(0) = "xy"
    redim preserve fixstr 0 (2) * 3
    print "[" + a.fixstr.0(0) + "]"
    dim array variant 0 (1)
    letelement a.variant.0(0) = 7
    redim variant 0 (3)
    print NumToStr(a.variant.0(0)) + " " + NumToStr(a.variant.0(3))
    end
