# StartProcess runs a command line through the shell without waiting and
# returns the process id; the program can watch for what it did.
# setup: true
# expect: started
# expect: done
.global pid double 0
.global t double 1
    dim pid
    dim t
    let pid = StartProcess("echo done > out.txt", 1)
    ifnot pid > 0 goto fail
    print "started"
    let t = Timer()
wait:
    ifnot FileExists("out.txt") = 0 and Timer() - t < 10 goto check
    goto wait
check:
    ifnot FileExists("out.txt") = 1 goto fail
    print "done"
    end
fail:
    print "failed"
    end
