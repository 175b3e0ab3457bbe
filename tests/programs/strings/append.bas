# Appending to a string variable in place: globals, locals, parameters as the
# piece, a variable appended to itself, several pieces and numbers at once, and
# a long string built piece by piece (linear time: 400,000 appends).
.global s string 0
.global t string 1
.global i long 0
# expect: abab
# expect: ababxy
# expect: ababxyababxy
# expect: a12-3.5
# expect: local:p1p1!
# expect: 800000
# expect: 200000
.sub Local
    dim l.string.0
    let l.string.0 = l.string.0 + p.string.0
    let l.string.0 = l.string.0 + p.string.0
    let l.string.0 = l.string.0 + "!"
    result "local:" + l.string.0
    endbody
.end
.sub Grow
    dim l.string.1
    dim l.long.0
    for l.long.0 = 1 to 100000 step 1, grown
more:
    let l.string.1 = l.string.1 + "wxyz"
    next more
grown:
    result Length(l.string.1) / 2
    endbody
.end
    dim s
    dim t
    dim i
    let s = s + "ab"
    let s = s + "ab"
    print s
    let t = "xy"
    let s = s + t
    print s
    let s = s + s
    print s
    let t = ""
    let t = t + "a" + NumToStr(12) + t
    let t = t + "-" + NumToStr(7 / 2)
    print t
    print UserFunctionCall(0 Local (string "p1"))
    let s = ""
    for i = 1 to 400000 step 1, done
top:
    let s = s + "cd"
    next top
done:
    print Length(s)
    print UserFunctionCall(5 Grow)
    end
