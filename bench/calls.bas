# calls: a loop of subroutine calls with an array passed by reference and a
# Long by value; the body updates two elements (see calls.lua).
.global i long 0
.sub Accumulate
    letarg p.18.0(0) = (p.18.0(0) + p.long.1) and 1048575
    letarg p.18.0(1) = p.18.0(1) xor p.long.1
    endbody
.end
    dim i
    dim array long 0 (1)
    for i = 1 to 3000000 step 1, done
top:
    call Accumulate (ref 18 0, long i)
    next top
done:
    print "checksum " + NumToStr(a.long.0(0)) + " " + NumToStr(a.long.0(1))
    end
