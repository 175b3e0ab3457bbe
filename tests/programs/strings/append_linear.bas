# Building a 10 MB string by appending takes time proportional to its length
# in every form that appends in place: a global, a local, an array element and
# a parameter (1,000,000 pieces of ten bytes each; copying the whole string at
# every append would move 5 TB).
.global s string 0
.global piece string 1
.global i long 0
# expect: 10000000
# expect: 10000000
# expect: 10000000 0123456789
# expect: 10000001
.sub Local
    dim l.string.0
    dim l.long.0
    for l.long.0 = 1 to 1000000 step 1, built
more:
    let l.string.0 = l.string.0 + piece
    next more
built:
    result Length(l.string.0)
    endbody
.end
.sub Parameter
    dim l.long.0
    for l.long.0 = 1 to 1000000 step 1, done
again:
    letarg p.string.0 = p.string.0 + "0123456789"
    next again
done:
    result Length(p.string.0)
    endbody
.end
    dim s
    dim piece
    dim i
    let piece = "0123456789"
    for i = 1 to 1000000 step 1, global
top:
    let s = s + piece
    next top
global:
    print Length(s)
    print UserFunctionCall(5 Local)
    dim array string 0 (1 to 3)
    for i = 1 to 1000000 step 1, element
grow:
    letelement a.string.0(2) = a.string.0(2) + "0123456789"
    next grow
element:
    print NumToStr(Length(a.string.0(2))) + " " + RightStr(a.string.0(2), 10)
    print UserFunctionCall(5 Parameter (string "x"))
    end
