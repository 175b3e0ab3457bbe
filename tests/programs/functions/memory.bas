# Addresses of variables and elements are real addresses of this process:
# PeekString reads a string variable back through its address, MemCompare
# compares blocks, FixedLength and VariantType look at declarations and
# values; Choose evaluates both branches and keeps the kind of the chosen.
# expect: [hello] [] [elem] -1 -1 -1
# expect: -1 -1 0 -1
# expect: 7 0 1 2
# expect: [a] 2 [b] 5
# expect: 0 0 0
.global s string 0
.global t string 1
.global n long 0
.global m long 1
.global d double 0
.global v variant 0
.global f fixstr 0
    dim s
    dim t
    dim n
    dim m
    dim d
    dim v
    dim f * 7
    dim array string 0 (3)
    dim array long 1 (3)
    let s = "hello"
    letelement a.string.0(2) = "elem"
    let n = 5
    let m = 5
    print "[" + PeekString(VarAddress(g.string.0)) + "] [" + PeekString(VarAddress(g.string.1)) + "] [" + PeekString(VarAddress(a.string.0(2))) + "] " + NumToStr(VarAddress(g.string.0) > 4096) + " " + NumToStr(VarAddress(a.long.1(1)) - VarAddress(a.long.1(0)) = 4) + " " + NumToStr(VarAddress(g.long.1) - VarAddress(g.long.0) = 4)
    let m = 6
    print NumToStr(MemCompare(VarAddress(g.string.0), VarAddress(g.string.0), 5)) + " " + NumToStr(MemCompare(VarAddress(g.long.0), VarAddress(g.long.1), 0)) + " " + NumToStr(MemCompare(VarAddress(g.long.0), VarAddress(g.long.1), 4)) + " " + NumToStr(VarAddress(g.variant.0))
    let v = 3
    print NumToStr(FixedLength(0)) + " " + NumToStr(VariantType(g.variant.0)) + " ";
    let v = 2.5
    print NumToStr(VariantType(g.variant.0)) + " ";
    let v = "x"
    print NumToStr(VariantType(g.variant.0))
    print "[" + Choose(1, "a", 2) + "] " + NumToStr(Choose(0, "a", 2)) + " [" + Choose(0, 1, "b") + "] " + NumToStr(NumberOf(5))
    print NumToStr(ChunkCount()) + " " + NumToStr(ChunkPosition(-1)) + " " + NumToStr(ChunkPosition(0))
    end
