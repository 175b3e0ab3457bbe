# DIM with scope 0 resets a global, a non-zero scope keeps it; a local keeps
# the value of the previous call at the same depth; fixed strings take their
# declared length; variants start as integer 0.
# expect: reset 0
# expect: kept 5
# expect: local 1
# expect: local 2
# expect: [     ]
# expect: 0
.sub Bump
    dim l.long.0
    let l.long.0 = l.long.0 + 1
    print "local " + NumToStr(l.long.0)
    endbody
.end
    dim g.byte.0
    let g.byte.0 = 5
    dim g.byte.0
    print "reset " + NumToStr(g.byte.0)
    let g.byte.0 = 5
    dim static g.byte.0
    print "kept " + NumToStr(g.byte.0)
    call Bump
    call Bump
    dim g.fixstr.0 * 5
    print "[" + g.fixstr.0 + "]"
    dim g.variant.0
    print g.variant.0
    end
