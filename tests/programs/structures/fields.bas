# A structure of a Byte, a Double and a three-character fixed string is 12
# bytes long with its fields at positions 0, 1 and 9 (seen through a copy onto
# twelve Byte fields: 2.5 is the double 0x4004000000000000). Stores convert
# numbers to the field's kind and cut or pad fixed strings to their length; a
# fixed-string field reads exactly its bytes, zero bytes included, and one of
# length 0 takes no room.
# expect: 12
# expect: 44
# expect: 2.500000000
# expect: [abc]
# expect: 12
# expect: 44 0 4 64 97 99
# expect: [x  ]
# expect: 255
# expect: 5
# expect: -1
# expect: 0 []
    structure declare s.0 (byte, double, fixstr * 3)
    structure declare s.1 (byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte, byte)
    print StructSize(s.0)
    structure s.0.byte.0 = 300
    structure s.0.double.1 = 2.5
    structure s.0.fixstr.2 = "abcde"
    print s.0.byte.0
    print s.0.double.1
    print "[" + s.0.fixstr.2 + "]"
    print StructSize(s.1)
    structurecopy s.1 = s.0
    print s.1.byte.0;
    print " ";
    print s.1.byte.1;
    print " ";
    print s.1.byte.7;
    print " ";
    print s.1.byte.8;
    print " ";
    print s.1.byte.9;
    print " ";
    print s.1.byte.11
    structure s.0.fixstr.2 = "x"
    print "[" + s.0.fixstr.2 + "]"
    structure s.0.byte.0 = -1
    print s.0.byte.0
    structure declare s.2 (fixstr * 5)
    structure declare s.3 (fixstr * 2, long)
    structure s.3.fixstr.0 = "ab"
    structurecopy s.2 = s.3
    print Length(s.2.fixstr.0)
    print s.2.fixstr.0 = "ab\x00\x00\x00"
    structure declare s.4 (fixstr * 0)
    structure s.4.fixstr.0 = "abc"
    print StructSize(s.4);
    print " [" + s.4.fixstr.0 + "]"
    end
