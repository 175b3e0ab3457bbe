# A statement the tables know but this runtime does not carry out stops with
# its name instead of skipping its operands as opcodes.
# exit: 1
# error: statement 'screencursor' is not supported by this version of the runtime
    screencursor 1
    print "not reached"
