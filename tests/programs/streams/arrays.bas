# WriteArray and ReadArray for every element kind, through a file: numbers as
# their stored bytes, strings with a length before each, fixed-length strings
# at their length, variants with their subtype.
# expect: 1 2 300
# expect: -5 60000 -70000 123456
# expect: 0.25 1E300
# expect: [] [two words] [x]
# expect: [ab  ] [cdef]
# expect: 7 seven
# expect: 75
    dim array byte 0 (2)
    dim array short 0 (2)
    dim array integer 0 (2)
    dim array word 0 (2)
    dim array long 0 (2)
    dim array single 0 (2)
    dim array double 0 (2)
    dim array string 0 (3)
    dim array fixstr 0 (2) * 4
    dim array variant 0 (2)
    letelement a.byte.0(0) = 1
    letelement a.byte.0(1) = 2
    letelement a.short.0(0) = 300
    letelement a.integer.0(0) = -5
    letelement a.word.0(0) = 60000
    letelement a.long.0(0) = -70000
    letelement a.long.0(1) = 123456
    letelement a.single.0(1) = 0.25
    letelement a.double.0(1) = 1e300
    letelement a.string.0(1) = "two words"
    letelement a.string.0(2) = "x"
    letelement a.fixstr.0(0) = "ab"
    letelement a.fixstr.0(1) = "cdef"
    letelement a.variant.0(0) = 7
    letelement a.variant.0(1) = "seven"
    object filestream.0.Open("arrays.bin", 0xFFFF)
    object filestream.0.WriteArray(a.byte.0(0), 2)
    object filestream.0.WriteArray(a.short.0(0), 1)
    object filestream.0.WriteArray(a.integer.0(0), 1)
    object filestream.0.WriteArray(a.word.0(0), 1)
    object filestream.0.WriteArray(a.long.0(0), 2)
    object filestream.0.WriteArray(a.single.0(1), 1)
    object filestream.0.WriteArray(a.double.0(1), 1)
    object filestream.0.WriteArray(a.string.0(0), 3)
    object filestream.0.WriteArray(a.fixstr.0(0), 2)
    object filestream.0.WriteArray(a.variant.0(0), 2)
    object filestream.0.Close
    dim array byte 1 (2)
    dim array short 1 (2)
    dim array integer 1 (2)
    dim array word 1 (2)
    dim array long 1 (2)
    dim array single 1 (2)
    dim array double 1 (2)
    dim array string 1 (3)
    dim array fixstr 1 (2) * 4
    dim array variant 1 (2)
    object filestream.0.Open("arrays.bin", 0)
    object filestream.0.ReadArray(a.byte.1(0), 2)
    object filestream.0.ReadArray(a.short.1(0), 1)
    object filestream.0.ReadArray(a.integer.1(0), 1)
    object filestream.0.ReadArray(a.word.1(0), 1)
    object filestream.0.ReadArray(a.long.1(0), 2)
    object filestream.0.ReadArray(a.single.1(1), 1)
    object filestream.0.ReadArray(a.double.1(1), 1)
    object filestream.0.ReadArray(a.string.1(0), 3)
    object filestream.0.ReadArray(a.fixstr.1(0), 2)
    object filestream.0.ReadArray(a.variant.1(0), 2)
    print NumToStr(a.byte.1(0)) + " " + NumToStr(a.byte.1(1)) + " " + NumToStr(a.short.1(0))
    print NumToStr(a.integer.1(0)) + " " + NumToStr(a.word.1(0)) + " " + NumToStr(a.long.1(0)) + " " + NumToStr(a.long.1(1))
    print NumToStr(a.single.1(1)) + " " + NumToStr(a.double.1(1))
    print "[" + a.string.1(0) + "] [" + a.string.1(1) + "] [" + a.string.1(2) + "]"
    print "[" + a.fixstr.1(0) + "] [" + a.fixstr.1(1) + "]"
    print NumToStr(a.variant.1(0)) + " " + a.variant.1(1)
    print filestream.0.Position
