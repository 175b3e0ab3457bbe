# fields: reading and writing the fields of a structure (Long, Long, Double)
# in a loop (see fields.lua).
.global i long 0
    dim i
    structure declare s.0 (long, long, double)
    for i = 1 to 3000000 step 1, done
top:
    structure s.0.long.0 = (s.0.long.0 + i) and 1048575
    structure s.0.long.1 = s.0.long.1 + 1
    structure s.0.double.2 = s.0.double.2 + (s.0.long.0 and 255)
    next top
done:
    print "checksum " + NumToStr(s.0.long.0 + s.0.long.1) + " " + NumToStr(s.0.double.2)
    end
