# PRINT on the screen wraps after column 80 and scrolls at the bottom row,
# also while the output is a plain stream; the unbuffered write and PRINT into
# page 0 (or a page above 7) write there too.
# expect: line 1
# expect: line 2
# expect: line 3
# expect: line 4
# expect: line 5
# expect: line 6
# expect: line 7
# expect: line 8
# expect: line 9
# expect: line 10
# expect: line 11
# expect: line 12
# expect: line 13
# expect: line 14
# expect: line 15
# expect: line 16
# expect: line 17
# expect: line 18
# expect: line 19
# expect: line 20
# expect: line 21
# expect: line 22
# expect: line 23
# expect: line 24
# expect: line 25
# expect: line 26
# expect: line 27
# expect: line 28
# expect: line 29
# expect: line 30
# expect: 0123456789012345678901234567890123456789012345678901234567890123456789012345678901234
# expect: a	b|w
# expect: 2.500000000
# expect: nine
# screen: line 12
# screen: line 13
# screen: line 14
# screen: line 15
# screen: line 16
# screen: line 17
# screen: line 18
# screen: line 19
# screen: line 20
# screen: line 21
# screen: line 22
# screen: line 23
# screen: line 24
# screen: line 25
# screen: line 26
# screen: line 27
# screen: line 28
# screen: line 29
# screen: line 30
# screen: 01234567890123456789012345678901234567890123456789012345678901234567890123456789
# screen: 01234
# screen: a       b|w
# screen: 2.500000000
# screen: nine
# screen:
.global i long 0
    dim i
    for i = 1 to 30 step 1, done
again:
    print "line " + NumToStr(i)
    next again
done:
    print "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
    print "a\tb";
    write "|w"
    printpage 0, 2.5
    printpage 9, "nine"
    end
