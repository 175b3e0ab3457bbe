# A variable argument list: numbers and strings counted apart, read back by
# number from 1.
# Slots no call has filled read as "", before any call too.
# expect: []
# expect: 3 numbers, 2 strings
# expect: sum 60
# expect: ab
# expect: [ab]
.global i long 0
.global total double 0
.sub Sum
    print NumToStr(VarArgNumberCount()) + " numbers, " + NumToStr(VarArgStringCount()) + " strings"
    let total = 0
    for i = 1 to VarArgNumberCount() step 1, done
top:
    let total = total + VarArgNumber(i)
    next top
done:
    print "sum " + NumToStr(total)
    print VarArgString(1) + VarArgString(2)
    print "[" + VarArgString(0) + VarArgString(1) + VarArgString(2) + VarArgString(3) + VarArgString(255) + "]"
    endbody
.end
    dim i
    dim total
    print "[" + VarArgString(1) + VarArgString(256) + "]"
    callvarargs Sum (10, "a", 20, "b", 30)
    end
