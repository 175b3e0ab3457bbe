# Field blocks: an array field of an array of structures is one backing array
# shared by every element (2 elements of a field declared (1) give 4 longs), and
# the block written or read is that whole array, whichever element or single
# structure (s.51 is element 1) names it. Array fields of fixed strings hold
# one character per element. The blocks go out to a memory stream and a file
# stream and come back into freshly declared (zeroed) arrays of structures; a
# stream shorter than the block fills what it holds and leaves the rest.
# expect: 34
# expect: 34
# expect: 10 -20 30 70000
# expect: 2.5 -0.125
# expect: [a] [w]
# expect: 34
# expect: 10 -20 30 70000
# expect: 2.5 -0.125
# expect: [a] [w]
# expect: 5 -20 70000 4
# file: blocks.bin "\x0a\x00\x00\x00\xec\xff\xff\xff\x1e\x00\x00\x00\x70\x11\x01\x00\x00\x00\x00\x00\x00\x00\x04\x40\x00\x00\x00\x00\x00\x00\xc0\xbfaw"
    dim g.memorystream.0
    structure declare array 0 (1 to 2) (long, array long 3 (1), array double 3 (0), array fixstr 3 (0))
    structureelement sa.0.18.1(1)(0) = 10
    structureelement sa.0.18.1(1)(1) = -20
    structureelement sa.0.18.1(2)(2) = 30
    structureelement sa.0.18.1(2)(3) = 70000
    structureelement sa.0.20.2(1)(0) = 2.5
    structureelement sa.0.20.2(1)(1) = -0.125
    structureelement sa.0.21.3(1)(0) = "ab"
    structureelement sa.0.21.3(1)(1) = "wxyz"
    object memorystream.0.WriteFieldBlock(sa.0.18.1(1))
    object memorystream.0.WriteFieldBlock(s.51.20.2)
    object memorystream.0.WriteFieldBlock(sa.0.21.3(2))
    print memorystream.0.Size
    object filestream.0.Open("blocks.bin", 0xFFFF)
    object filestream.0.WriteFieldBlock(sa.0.18.1(2))
    object filestream.0.WriteFieldBlock(sa.0.20.2(1))
    object filestream.0.WriteFieldBlock(s.51.21.3)
    object filestream.0.Close
    structure declare array 1 (1 to 2) (long, array long 4 (1), array double 4 (0), array fixstr 4 (0))
    object memorystream.0.Position(0)
    object memorystream.0.ReadFieldBlock(sa.1.18.1(1))
    object memorystream.0.ReadFieldBlock(sa.1.20.2(2))
    object memorystream.0.ReadFieldBlock(s.54.21.3)
    print memorystream.0.Position
    print NumToStr(sa.1.18.1(1)(0)) + " " + NumToStr(sa.1.18.1(1)(1)) + " " + NumToStr(sa.1.18.1(1)(2)) + " " + NumToStr(sa.1.18.1(1)(3))
    print NumToStr(sa.1.20.2(1)(0)) + " " + NumToStr(sa.1.20.2(1)(1))
    print "[" + sa.1.21.3(1)(0) + "] [" + sa.1.21.3(1)(1) + "]"
    structure declare array 2 (1 to 2) (long, array long 5 (1), array double 5 (0), array fixstr 5 (0))
    object filestream.1.Open("blocks.bin", 0)
    object filestream.1.ReadFieldBlock(sa.2.18.1(2))
    object filestream.1.ReadFieldBlock(sa.2.20.2(1))
    object filestream.1.ReadFieldBlock(sa.2.21.3(1))
    print filestream.1.Position
    print NumToStr(a.long.5(0)) + " " + NumToStr(a.long.5(1)) + " " + NumToStr(a.long.5(2)) + " " + NumToStr(a.long.5(3))
    print NumToStr(a.double.5(0)) + " " + NumToStr(a.double.5(1))
    print "[" + a.fixstr.5(0) + "] [" + a.fixstr.5(1) + "]"
    object filestream.1.Close
    object memorystream.0.Clear
    object memorystream.0.WriteNum(5, 4)
    object memorystream.0.Position(0)
    object memorystream.0.ReadFieldBlock(sa.2.18.1(1))
    print NumToStr(sa.2.18.1(1)(0)) + " " + NumToStr(sa.2.18.1(1)(1)) + " " + NumToStr(sa.2.18.1(1)(3)) + " " + NumToStr(memorystream.0.Position)
    end
