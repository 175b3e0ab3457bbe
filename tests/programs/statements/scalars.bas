# Scalars of every kind convert on store: integers truncate and wrap in their
# width, Single rounds to single precision, fixed strings cut and pad.
.global b byte 0
.global s short 0
.global w word 0
.global i integer 0
.global l long 0
.global f single 0
.global d double 0
.global t string 0
.global x fixstr 0
# expect: 3
# expect: 255
# expect: 44
# expect: -32768
# expect: 65535
# expect: -2
# expect: 2147483647
# expect: 0.100000001
# expect: 0.100000000
# expect: hello
# expect: [abcde]
# expect: [ab   ]
    dim b
    dim s
    dim w
    dim i
    dim l
    dim f
    dim d
    dim t
    dim x * 5
    let b = 3.9
    print b
    let b = -1
    print b
    let b = 300
    print b
    let s = 32768
    print s
    let w = -1
    print w
    let i = -2.7
    print i
    let l = 2147483647
    print l
    let f = 0.1
    print f
    let d = 0.1
    print d
    let t = "hel" + "lo"
    print t
    let x = "abcdefg"
    print "[" + x + "]"
    let x = "ab"
    print "[" + x + "]"
    end
