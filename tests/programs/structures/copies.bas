# Whole copies: onto a structure of the same fields every field comes back
# unchanged; a shorter source overwrites only its own bytes; copies go between
# single structures and array elements both ways.
# expect: 200 -2 -70000 1.5 0.1 ab   65535 123456
# expect: 200 -2 -70000 1.5 0.1 ab   65535 123456
# expect: 255 4863 -70000
# expect: 200 -2 -70000 1.5 0.1 ab   65535 123456
.sub Show
    print p.29.0.byte.0;
    print " ";
    print p.29.0.short.1;
    print " ";
    print p.29.0.long.2;
    print " ";
    write p.29.0.single.3;
    print " ";
    write p.29.0.double.4;
    print " " + p.29.0.fixstr.5 + " ";
    print p.29.0.word.6;
    print " ";
    print p.29.0.integer.7
    endbody
.end
    structure declare s.0 (byte, short, long, single, double, fixstr * 4, word, integer)
    structure declare s.1 (byte, short, long, single, double, fixstr * 4, word, integer)
    structure declare s.2 (word)
    structure s.0.byte.0 = 200
    structure s.0.short.1 = -2
    structure s.0.long.2 = -70000
    structure s.0.single.3 = 1.5
    structure s.0.double.4 = 0.1
    structure s.0.fixstr.5 = "ab"
    structure s.0.word.6 = 65535
    structure s.0.integer.7 = 123456
    call Show (ref s.0)
    structurecopy s.1 = s.0
    call Show (ref s.1)
    structure s.1.short.1 = 0x1234
    structure s.2.word.0 = 0xFFFF
    structurecopy s.1 = s.2
    print s.1.byte.0;
    print " ";
    print s.1.short.1;
    print " ";
    print s.1.long.2
    structure declare array 0 (2) (byte, short, long, single, double, fixstr * 4, word, integer)
    structureelementcopy sa.0(1) = s.0
    structurecopy s.1 = sa.0(1)
    call Show (ref s.1)
    end
