# A body entered with a variable argument list runs one call level deeper:
# its parameters are the slots of that level as the last call there left
# them, and calls from it enter and leave the level after it.
# expect: 9 49
# expect: 9 49
.global g long 0
.global h long 1
.sub Keep
    endbody
.end
.sub Inner
    let h = p.long.0 * 10
    endbody
.end
.sub Show
    let g = p.long.0 + 1
    call Inner (long 4)
    let h = h + p.long.1
    print NumToStr(g) + " " + NumToStr(h)
    endbody
.end
    dim g
    dim h
    call Keep (long 8, long 9)
    callvarargs Show (1, 2)
    callvarargs Show (1, 2)
    end
