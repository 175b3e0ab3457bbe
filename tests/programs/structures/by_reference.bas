# A structure passed by reference (argument code 29): the callee assigns its
# fields, reads them, its size and its address, copies from it, and passes it
# on; the caller sees every change. Elements of arrays of structures pass the
# same way, and a function reads the fields of its structure argument.
# expect: 15
# expect: 17
# expect: -1
# expect: 20
# expect: 17
# expect: -1
# expect: [changed  ]
# expect: 20
# expect: 8
# expect: -1
# expect: 40
# expect: 8
# expect: 25
.sub Change
    letarg p.29.0.long.1 = p.29.0.long.1 + 5
    letarg p.29.0.fixstr.2 = "changed"
    print p.29.0.long.1
    print p.29.0.size
    print p.29.0.address = StructAddress(2)
    structurecopy s.3 = p.29.0
    endbody
.end
.sub PassOn
    call Change (ref 29 param 0)
    endbody
.end
.sub ChangeElement
    letarg p.29.0.long.0 = 40
    letarg p.29.0.18.1(2) = 8
    print p.29.0.18.1(2)
    print p.29.0.address = StructElementAddress(sa.0(2))
    endbody
.end
.sub Sum
    result p.29.0.long.0 + p.29.0.long.1
    endbody
.end
    structure declare s.2 (long, long, fixstr * 9)
    structure declare s.3 (long, long, fixstr * 9)
    structure s.2.long.1 = 10
    call Change (ref s.2)
    structure s.2.long.0 = 5
    call PassOn (ref s.2)
    print "[" + s.2.fixstr.2 + "]"
    print s.3.long.1
    structure declare array 0 (3) (long, array long 7 (4))
    call ChangeElement (ref sa.0(2))
    print sa.0.long.0(2)
    print a.long.7(2)
    print UserFunctionCall(5 Sum (ref s.2))
    end
