# Function calls inside expressions through variable argument lists and
# computed entry positions, with number and string results; the caller's own
# pending result survives them all; subroutine calls at computed addresses;
# the argument slots of the next level stay readable after the call.
# expect: 3
# expect: 42
# expect: 7
# expect: ab
# expect: outer 5, inner 52
# expect: called with 8
# expect: slot 0 of the next level still holds 8
.sub Sum
    result VarArgNumber(1) + VarArgNumber(2)
    endbody
.end
.sub Join
    result VarArgString(1) + VarArgString(2)
    endbody
.end
.sub Twice
    result p.long.0 * 2
    endbody
.end
.sub Outer
    result 5
    let g.long.0 = IndirectFunctionCall(5 Twice (long 21)) + VarArgFunctionCall(5 0 Sum (1, 2)) + IndirectVarArgFunctionCall(5 0 Sum (3, 4))
    print "outer " + NumToStr(FunctionResult(1)) + ", inner " + NumToStr(g.long.0)
    endbody
.end
.sub Show
    print "called with " + NumToStr(p.long.0)
    endbody
.end
    dim g.long.0
    print VarArgFunctionCall(5 0 Sum (1, 2))
    print IndirectFunctionCall(5 Twice (long 21))
    print IndirectVarArgFunctionCall(5 0 Sum (3, 4))
    print VarArgFunctionCall(0 0 Join ("a", "b"))
    call Outer
    callat Show (long 8)
    print "slot 0 of the next level still holds " + NumToStr(NextParamNumber(0))
    end
