# Arguments by value and by reference: the callee changes the caller's array
# element, variant and a by-value copy stays unchanged; a reference passed on
# with index -1 reaches the same array.
.global v variant 0
.global n long 0
# expect: 42
# expect: changed
# expect: 5
# expect: 99
.sub SetElement
    letarg p.18.0(2) = 42
    endbody
.end
.sub SetVariant
    letarg p.variant.0 = "changed"
    letarg p.long.1 = 77
    endbody
.end
.sub PassOn
    call SetAgain (ref 18 param 0)
    endbody
.end
.sub SetAgain
    letarg p.18.0(1) = 99
    endbody
.end
    dim v
    dim n
    let n = 5
    dim array long 3 (4)
    call SetElement (ref 18 3)
    print a.long.3(2)
    call SetVariant (ref variant 0 form(0), long n)
    print v
    print n
    call PassOn (ref 18 3)
    print a.long.3(1)
    end
