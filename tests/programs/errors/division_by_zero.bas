# A floating-point fault in the main code is a run-time error: message,
# position and statement on stderr, exit code 1, output so far kept.
.global z double 0
# expect: start
# exit: 1
# error: Floating point division by zero
# error: at position
# error: print
    dim z
    print "start"
    print 1 / z
    print "not reached"
    end
