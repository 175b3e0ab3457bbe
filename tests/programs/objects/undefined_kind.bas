# A kind byte that names no object kind stops with a clear error instead of
# skipping its bytes.
# exit: 1
# error: byte 31 is not an object kind
    dim g.31.0
    print 1
