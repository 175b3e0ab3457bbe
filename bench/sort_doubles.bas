# sort_doubles: one million random Doubles from the Random generator, sorted
# ascending with the sort statement (see sort_doubles.py).
.global i long 0
.global total double 0
    dim i
    dim total
    dim array double 0 (999999)
    for i = 0 to 999999 step 1, filled
fill_loop:
    letelement a.double.0(i) = Random()
    next fill_loop
filled:
    sort a.double.0(0), a.double.0(999999), 0
    let total = IntPart(a.double.0(0) * 100000000) + IntPart(a.double.0(499999) * 100000000) + IntPart(a.double.0(999999) * 100000000)
    print "checksum " + NumToStr(total)
    end
