# Greets, counts to three and works out a little arithmetic.
# expect: Hello from Basalt
# expect:   counting 1
# expect:   counting 2
# expect:   counting 3
# expect: total: 1.500000000
.global greeting string 0
.global i long 0
.global total double 0
    dim greeting
    dim i
    dim total
    let greeting = "Hello from Basalt"
    print greeting
    for i = 1 to 3 step 1, counted
count:
    print "  counting " + NumToStr(i)
    let total = total + i / 4
    next count
counted:
    print "total: ";
    print total
    end
