# arith: numeric loop on global variables (see arith.py for the same work).
.global a long 0
.global d double 0
.global i long 1
    dim a
    dim d
    dim i
    for i = 1 to 10000000 step 1, done
top:
    let a = a + 3
    let d = d + i * 0.5
    next top
done:
    print a
    print d
    print "checksum " + NumToStr(a)
    end
