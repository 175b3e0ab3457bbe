# The last result statement wins; a variant function yields the kind it last
# assigned; a call inside another function's result keeps the outer result;
# the byte 33 after a call runs the statement that follows.
# expect: second
# expect: text
# expect: 12
# expect: outer 5
.sub Twice
    result "first"
    result "second"
    endbody
.end
.sub Either
    result 12
    ifnot p.long.0 goto done
    result "text"
done:
    endbody
.end
.sub Outer
    result 5
    let g.long.0 = UserFunctionCall(5 Inner)
    print "outer " + NumToStr(FunctionResult(1))
    endbody
.end
.sub Inner
    result 7
    endbody
.end
    dim g.long.0
    print UserFunctionCall(0 Twice)
    print UserFunctionCall(9 Either (long 1))
    print UserFunctionCall(9 Either (long 0))
    call Outer
    end
