# Sorting part of an array leaves the rest alone; a two-dimensional array
# sorts over its flat element order; a range of one element, or one whose last
# element comes before its first, changes nothing; ties and NaNs land where
# the first-element-pivot quick sort puts them (NaN compares as less when
# ascending and as not greater when descending).
# expect: 9 8 1 3 4 2 0
# expect: 6 1 2 3 4 5
# expect: 5 4 3
# expect: 5 4 3
# expect: NAN -1 1 NAN 2 2
# expect: NAN 2 2 1 -1 NAN
    fill integer 0 = 9, 8, 4, 3, 1, 2, 0
    sort a.integer.0(2), a.integer.0(4), 0
    print NumToStr(a.integer.0(0)) + " " + NumToStr(a.integer.0(1)) + " " + NumToStr(a.integer.0(2)) + " " + NumToStr(a.integer.0(3)) + " " + NumToStr(a.integer.0(4)) + " " + NumToStr(a.integer.0(5)) + " " + NumToStr(a.integer.0(6))
    # Elements (0, 1) to (1, 2) of a 2 x 3 array: flat positions 1 to 5.
    dim array long 1 (1, 2)
    fill long 1 = 6, 5, 4, 3, 2, 1
    sort a.long.1(0, 1), a.long.1(1, 2), 0
    print NumToStr(a.long.1(0, 0)) + " " + NumToStr(a.long.1(0, 1)) + " " + NumToStr(a.long.1(0, 2)) + " " + NumToStr(a.long.1(1, 0)) + " " + NumToStr(a.long.1(1, 1)) + " " + NumToStr(a.long.1(1, 2))
    dim array short 0 (2)
    fill short 0 = 5, 4, 3
    sort a.short.0(1), a.short.0(1), 0
    print NumToStr(a.short.0(0)) + " " + NumToStr(a.short.0(1)) + " " + NumToStr(a.short.0(2))
    sort a.short.0(2), a.short.0(0), 0
    print NumToStr(a.short.0(0)) + " " + NumToStr(a.short.0(1)) + " " + NumToStr(a.short.0(2))
    dim array double 0 (5)
    fill double 0 = 2, bits64(0x7FF8000000000000), 1, -1, bits64(0x7FF8000000000000), 2
    sort a.double.0(0), a.double.0(5), 0
    print NumToStr(a.double.0(0)) + " " + NumToStr(a.double.0(1)) + " " + NumToStr(a.double.0(2)) + " " + NumToStr(a.double.0(3)) + " " + NumToStr(a.double.0(4)) + " " + NumToStr(a.double.0(5))
    sort a.double.0(0), a.double.0(5), 1
    print NumToStr(a.double.0(0)) + " " + NumToStr(a.double.0(1)) + " " + NumToStr(a.double.0(2)) + " " + NumToStr(a.double.0(3)) + " " + NumToStr(a.double.0(4)) + " " + NumToStr(a.double.0(5))
    end
