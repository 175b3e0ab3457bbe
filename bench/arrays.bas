# arrays: fill a Double array of 5 million elements and sum it (see arrays.py).
.global i long 0
.global total double 0
    dim i
    dim total
    dim array double 0 (4999999)
    for i = 0 to 4999999 step 1, filled
fill_loop:
    letelement a.double.0(i) = i * 0.5
    next fill_loop
filled:
    for i = 0 to 4999999 step 1, summed
sum_loop:
    let total = total + a.double.0(i)
    next sum_loop
summed:
    print "checksum " + NumToStr(total)
    end
