# A conditional jump jumps only on exactly 0; GOSUB returns after its call;
# RETURN without an active GOSUB goes back to the last recorded return point.
.global n long 0
# expect: -1 falls through
# expect: 1 falls through
# expect: 0.5 falls through
# expect: in sub
# expect: back
# expect: back
    dim n
    ifnot -1 goto bad
    print "-1 falls through"
    ifnot 1 goto bad
    print "1 falls through"
    ifnot 0.5 goto bad
    print "0.5 falls through"
    ifnot 0 goto good
bad:
    print "wrong"
    end
good:
    gosub routine
    print "back"
    let n = n + 1
    ifnot n < 2 goto finish
    gosubreturn
finish:
    end
routine:
    print "in sub"
    gosubreturn
