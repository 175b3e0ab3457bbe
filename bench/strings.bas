# strings: build, cut and compare short strings (see strings.py for the same work).
.global s string 0
.global n long 0
.global i long 1
    dim s
    dim n
    dim i
    for i = 1 to 1000000 step 1, done
top:
    ifnot Length(s) < 100 goto reset
    let s = s + "x"
    goto compare
reset:
    let s = ""
compare:
    ifnot s < "xxxxxxxxxx" goto skip
    let n = n + 1
skip:
    next top
done:
    print "checksum " + NumToStr(n)
    end
