# An element of an array of structures whose number works out as -1 (the
# array starts at structure 51, so subscript -52 names structure -1) is passed
# by reference like any other element: it names no structure, and the callee's
# read of its field stops with an error instead of the call taking the next
# argument's bytes for a passed-on reference.
# exit: 1
# error: structure 65535 does not exist
.global k long 0
.sub Show
    print p.29.0.long.0
    endbody
.end
    dim k
    structure declare array 0 (3) (long)
    let k = -52
    call Show (ref sa.0(k))
    end
