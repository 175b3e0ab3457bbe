# append: a string built by appending two-byte pieces, 500,000 times to a
# global and 500,000 times to a local of a function (see append.lua).
.global s string 0
.global i long 0
.sub BuildLocal
    dim l.string.0
    dim l.long.0
    for l.long.0 = 1 to 500000 step 1, built
more:
    let l.string.0 = l.string.0 + "cd"
    next more
built:
    result Length(l.string.0)
    endbody
.end
    dim s
    dim i
    for i = 1 to 500000 step 1, done
top:
    let s = s + "ab"
    next top
done:
    print "checksum " + NumToStr(Length(s) + UserFunctionCall(5 BuildLocal))
    end
