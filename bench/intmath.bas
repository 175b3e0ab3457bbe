# intmath: integer arithmetic on Long and Integer variables (MOD, IntDivide,
# AND, OR, comparisons); see intmath.lua for the same work.
.global a long 0
.global b integer 0
.global c long 1
.global d integer 1
.global i long 2
    dim a
    dim b
    dim c
    dim d
    dim i
    for i = 1 to 5000000 step 1, done
top:
    let a = (a * 31 + i) mod 65521
    let b = (i \ 3) and 1023
    ifnot a > b goto skip
    let c = c + 1
skip:
    let d = ((d + (a and b)) or 1) and 65535
    next top
done:
    print "checksum " + NumToStr(a) + " " + NumToStr(c) + " " + NumToStr(d)
    end
