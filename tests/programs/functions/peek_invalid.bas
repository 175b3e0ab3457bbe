# A raw address that is not readable memory of this process is a run-time
# error, not a crash.
# exit: 1
# error: PeekString
    print PeekString(8)
    end
