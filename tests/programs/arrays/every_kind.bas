# Elements of every kind convert on store like scalars; fixed strings pad,
# variants keep their subtype; DIM again places the array anew (zeroed).
# expect: 44 -1 65535 -7 2.14748365E9 0.100000001 0.5
# expect: [ab   ]
# expect: x5
# expect: 2.500000000
# expect: 0
    dim array byte 0 (2)
    dim array short 0 (2)
    dim array word 0 (2)
    dim array integer 0 (2)
    dim array long 0 (2)
    dim array single 0 (2)
    dim array double 0 (2)
    dim array fixstr 0 (2) * 5
    dim array variant 0 (2)
    letelement a.byte.0(1) = 300
    letelement a.short.0(1) = 65535
    letelement a.word.0(1) = -1
    letelement a.integer.0(1) = -7.9
    letelement a.long.0(1) = 2147483647
    letelement a.single.0(1) = 0.1
    letelement a.double.0(1) = 0.5
    print NumToStr(a.byte.0(1)) + " " + NumToStr(a.short.0(1)) + " " + NumToStr(a.word.0(1)) + " " + NumToStr(a.integer.0(1)) + " " + NumToStr(a.long.0(1)) + " " + NumToStr(a.single.0(1)) + " " + NumToStr(a.double.0(1))
    letelement a.fixstr.0(2) = "ab"
    print "[" + a.fixstr.0(2) + "]"
    letelement a.variant.0(0) = 5
    print "x" + a.variant.0(0)
    letelement a.variant.0(1) = 2.5
    print a.variant.0(1)
    dim array byte 0 (2)
    print a.byte.0(1)
    end
