# sort_strings: 200,000 strings "k" + a random number below a billion from
# the Random generator, sorted ascending (byte order) with the sort
# statement (see sort_strings.py).
.global i long 0
    dim i
    dim array string 0 (199999)
    for i = 0 to 199999 step 1, filled
fill_loop:
    letelement a.string.0(i) = "k" + NumToStr(Random(1000000000))
    next fill_loop
filled:
    sort a.string.0(0), a.string.0(199999), 0
    print "checksum " + a.string.0(0) + " " + a.string.0(100000) + " " + a.string.0(199999)
    end
