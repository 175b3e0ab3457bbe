# The end of code inside a subroutine ends only that nested run: the caller
# goes on after the call.
# expect: in
# expect: after
.sub Early
    print "in"
    end
    print "not here"
    endbody
.end
    call Early
    print "after"
    end
