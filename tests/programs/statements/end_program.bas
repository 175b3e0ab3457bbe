# The end statement stops the process at once with exit code 0.
# expect: before
    print "before"
    stop
    print "after"
    end
