# DIM of object scalars fills the list up to the variable; arrays start above
# the reserve of 51 and hold one instance more than their elements. Element
# (1, 2) of an array declared (2, 3) is base + 1 * 4 + 2.
# expect: 1
# expect: 1
# expect: 2
# expect: 7
    dim g.stringlist.3
    object stringlist.2.Add("x")
    dim g.stringlist.1
    print stringlist.2.Count
    dim array stringlist 0 (2, 3)
    objectelement stringlist.a0(1, 2).Add("y")
    print stringlist.57.Count
    dim array stringlist 1 (1 to 3)
    objectelement stringlist.a1(1).Add("a")
    objectelement stringlist.a1(1).Add("b")
    print stringlist.64.Count
    # Kinds 48 and 65 are accepted and create nothing; the next statement runs.
    dim g.noobject48.5
    dim g.noobject65.5
    # A member without a row does nothing and reads nothing after it.
    object stringlist.2.member(99)
    print 7
