# A byte 33 after a call runs a nested executor from the byte after it; when
# that run ends (here at the end of code) the caller goes on from where the
# nested run stopped.
# expect: sub
# expect: continued
# expect: after the nested run
.sub Show
    print "sub"
    endbody
.end
    call Show
    continue
    print "continued"
    end
    print "after the nested run"
    end
