# Writes to the screen, then computes for ever without touching the console.
.global n long 0
    dim n
    cls
    locate 5, 5, 0
    color 10, 0
    print "working";
spin:
    let n = n + 1
    goto spin
