# sort_integers: one million Integers already in ascending order, sorted
# ascending with the sort statement (see sort_integers.py).
.global i long 0
    dim i
    dim array integer 0 (999999)
    for i = 0 to 999999 step 1, filled
fill_loop:
    letelement a.integer.0(i) = i
    next fill_loop
filled:
    sort a.integer.0(0), a.integer.0(999999), 0
    print "checksum " + NumToStr(a.integer.0(0) + a.integer.0(500000) + a.integer.0(999999))
    end
