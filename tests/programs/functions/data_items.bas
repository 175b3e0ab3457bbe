# ReadData over raw text items and expression items, into string and numeric
# targets, with RESTORE back to the start and to a later item; reading past
# the last item is a run-time error.
# exit: 1
# error: ReadData: no DATA item left to read
# expect: [12] 0
# expect: [3.5] [ab] 7
# expect: 12 [abc] 3.5
.data "12", "abc", 3.5, expr "a" + "b", 3 + 4
.global s string 0
.global t string 1
.global x double 0
    dim s
    dim t
    dim x
    let s = ReadData()
    let x = ReadData()
    print "[" + s + "] " + NumToStr(x)
    let s = ReadData()
    let t = ReadData()
    let x = ReadData()
    print "[" + s + "] [" + t + "] " + NumToStr(x)
    restore 0
    let x = ReadData()
    restore 5
    let s = ReadData()
    print NumToStr(x) + " [" + s + "] " + NumToStr(ReadData())
    let s = ReadData()
    let s = ReadData()
    let s = ReadData()
    end
