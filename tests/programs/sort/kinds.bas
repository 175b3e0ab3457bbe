# Sorting every kind ascending and descending: signed and unsigned integer
# kinds compare by their own range, strings by byte value then length, fixed
# strings move their texts but keep their declared lengths.
.global k long 0
.global line string 0
# expect: 1 2 3
# expect: 3 2 1
# expect: 1 65535
# expect: -1 1
# expect: 1 200 255
# expect: -5 0 7 9
# expect: 9.5 2.25 -1
# expect: 0.5 1.5
# expect: B a ab b
# expect: b ab a B
# expect: [a  ] [bc ] [cde]
# expect: [xy] [z ]
# expect: [p] [qr]
    fill integer 0 = 3, 1, 2
    sort a.integer.0(0), a.integer.0(2), 0
    print NumToStr(a.integer.0(0)) + " " + NumToStr(a.integer.0(1)) + " " + NumToStr(a.integer.0(2))
    sort a.integer.0(0), a.integer.0(2), -1
    print NumToStr(a.integer.0(0)) + " " + NumToStr(a.integer.0(1)) + " " + NumToStr(a.integer.0(2))
    dim array word 0 (1)
    fill word 0 = 65535, 1
    sort a.word.0(0), a.word.0(1), 0
    print NumToStr(a.word.0(0)) + " " + NumToStr(a.word.0(1))
    dim array short 0 (1)
    fill short 0 = 1, -1
    sort a.short.0(0), a.short.0(1), 0
    print NumToStr(a.short.0(0)) + " " + NumToStr(a.short.0(1))
    dim array byte 0 (2)
    fill byte 0 = 255, 1, 200
    sort a.byte.0(0), a.byte.0(2), 0
    print NumToStr(a.byte.0(0)) + " " + NumToStr(a.byte.0(1)) + " " + NumToStr(a.byte.0(2))
    dim array long 0 (3)
    fill long 0 = 9, -5, 7, 0
    sort a.long.0(0), a.long.0(3), 0
    print NumToStr(a.long.0(0)) + " " + NumToStr(a.long.0(1)) + " " + NumToStr(a.long.0(2)) + " " + NumToStr(a.long.0(3))
    dim array double 0 (2)
    fill double 0 = 2.25, -1, 9.5
    # A descending order is any order value whose low byte is not zero.
    sort a.double.0(0), a.double.0(2), 257
    print NumToStr(a.double.0(0)) + " " + NumToStr(a.double.0(1)) + " " + NumToStr(a.double.0(2))
    dim array single 0 (1)
    fill single 0 = 1.5, 0.5
    # 256 has a zero low byte: ascending.
    sort a.single.0(0), a.single.0(1), 256
    print NumToStr(a.single.0(0)) + " " + NumToStr(a.single.0(1))
    dim array string 0 (3)
    fill string 0 = "b", "ab", "B", "a"
    sort a.string.0(0), a.string.0(3), 0
    print a.string.0(0) + " " + a.string.0(1) + " " + a.string.0(2) + " " + a.string.0(3)
    sort a.string.0(0), a.string.0(3), 1
    print a.string.0(0) + " " + a.string.0(1) + " " + a.string.0(2) + " " + a.string.0(3)
    dim array fixstr 0 (2) * 3
    letelement a.fixstr.0(0) = "cde"
    letelement a.fixstr.0(1) = "a"
    letelement a.fixstr.0(2) = "bc"
    sort a.fixstr.0(0), a.fixstr.0(2), 0
    print "[" + a.fixstr.0(0) + "] [" + a.fixstr.0(1) + "] [" + a.fixstr.0(2) + "]"
    # Two arrays side by side in the store, declared 1 and 2 long: the texts
    # change places, the records keep their lengths.
    dim array fixstr 1 (0) * 1
    dim array fixstr 2 (0) * 2
    letelement a.fixstr.1(0) = "z"
    letelement a.fixstr.2(0) = "xy"
    sort a.fixstr.1(0), a.fixstr.2(0), 0
    print "[" + a.fixstr.1(0) + "] [" + a.fixstr.2(0) + "]"
    letelement a.fixstr.1(0) = "pq"
    letelement a.fixstr.2(0) = "qr"
    print "[" + a.fixstr.1(0) + "] [" + a.fixstr.2(0) + "]"
    end
