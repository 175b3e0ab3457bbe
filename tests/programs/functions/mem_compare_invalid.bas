# MemCompare checks both blocks before it reads them.
# exit: 1
# error: MemCompare
.global s string 0
    dim s
    let s = "abc"
    print NumToStr(MemCompare(VarAddress(g.string.0), 16, 3))
    end
