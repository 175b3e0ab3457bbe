# WriteNum writes each type with its width; ReadNum reads it back. Type 7
# writes the first seven bytes of the double.
# file: numbers.bin "\xff\xff\xff\x80\x00\x78\x56\x34\x12\xd6\xff\xff\xff\x00\x00\xc0\x3f\x00\x00\x00\x00\x00\x00\x04\x40\x00\x00\x00\x00\x00\x00\x14"
# expect: 255 -1 128 305419896 -42 1.5 2.5
# expect: 32
    dim g.memorystream.0
    object memorystream.0.WriteNum(255, 1)
    object memorystream.0.WriteNum(-1, 2)
    object memorystream.0.WriteNum(128, 3)
    object memorystream.0.WriteNum(0x12345678, 4)
    object memorystream.0.WriteNum(-42, 5)
    object memorystream.0.WriteNum(1.5, 6)
    object memorystream.0.WriteNum(2.5, 8)
    object memorystream.0.WriteNum(5, 7)
    object memorystream.0.Position(0)
    print NumToStr(memorystream.0.ReadNum(1)) + " " + NumToStr(memorystream.0.ReadNum(2)) + " " + NumToStr(memorystream.0.ReadNum(3)) + " " + NumToStr(memorystream.0.ReadNum(4)) + " " + NumToStr(memorystream.0.ReadNum(5)) + " " + NumToStr(memorystream.0.ReadNum(6)) + " " + NumToStr(memorystream.0.ReadNum(8))
    print memorystream.0.Size
    object filestream.0.Open("numbers.bin", 0xFFFF)
    object memorystream.0.Position(0)
    object filestream.0.CopyFrom(memorystream.0, 0)
