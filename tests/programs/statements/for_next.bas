# FOR/NEXT: a normal loop, a negative step, a loop that never runs, step 0
# runs once, and a Byte loop that wraps from 250 past 255 to 4 (stopped
# after three rounds).
.global i long 0
.global b byte 0
.global n long 1
# expect: 1
# expect: 2
# expect: 3
# expect: 10
# expect: 7
# expect: 4
# expect: skipped
# expect: once
# expect: 250
# expect: 4
# expect: 14
    dim i
    dim b
    dim n
    for i = 1 to 3 step 1, up_done
up:
    print i
    next up
up_done:
    for i = 10 to 4 step -3, down_done
down:
    print i
    next down
down_done:
    for i = 5 to 1 step 1, never_done
never:
    print "never"
    next never
never_done:
    print "skipped"
    for i = 1 to 9 step 0, zero_done
zero:
    print "once"
    next zero
zero_done:
    let n = 0
    for b = 250 to 255 step 10, wrap_done
wrap:
    print b
    let n = n + 1
    ifnot n < 3 goto wrap_done
    next wrap
wrap_done:
    end
