# COLOR masks (a foreground keeps only the low background bits, a
# background is not masked), screen pokes and peeks at the edges of the
# offsets, page pokes, and the page argument rules of the poke and peek forms.
# expect: xxxx23 30 270 79
# expect: 65 79 0 0 0
# expect: 88 30 0 0
# expect: 72 7 0 0 0 0
# expect: 3 7
# screen: Ac
# attribute: 1 1 4F
# attribute: 1 2 1E
.global t string 0
    dim t
    color , 1
    gosub attr
    color 14
    gosub attr
    color , 16
    gosub attr
    color 15, 4
    gosub attr
    color 7, 0
    print t
    poke 0, 65
    poke 1, 0x4F
    poke 2, 99
    poke 3, 0x11E
    poke 4001, 66
    poke 4000, 66
    print NumToStr(ScreenPeek(0)) + " " + NumToStr(ScreenPeek(1)) + " " + NumToStr(ScreenPeek(4000)) + " " + NumToStr(ScreenPeek(4001)) + " " + NumToStr(ScreenPeek(65536 + 4001))
    # pages: sub 50 takes the page modulo 8 (9 is page 1, 8 the screen); a
    # negative page does nothing
    pokepage 9, 10, 88
    pokepage 1, 11, 0x1E
    pokepage -1, 10, 77
    print NumToStr(PagePeek(1, 10)) + " " + NumToStr(PagePeek(1.4, 11)) + " " + NumToStr(PagePeek(-1, 10)) + " " + NumToStr(PagePeek(1, 4002))
    pokepage 8, 2, 72
    print NumToStr(PagePeek(8, 2)) + " " + NumToStr(ScreenCell(3, 1, 1)) + " " + NumToStr(ScreenCell(0, 1, 0)) + " " + NumToStr(ScreenCell(26, 1, 0)) + " " + NumToStr(ScreenCell(1, 81, 0)) + " " + NumToStr(ScreenCell(1, 0, 0))
    print NumToStr(ConsoleInHandle()) + " " + NumToStr(ConsoleOutHandle())
    cls
    poke 0, 65
    poke 1, 0x4F
    poke 2, 99
    poke 3, 0x1E
    end
attr:
    # the attribute that PRINT gives a cell, read back from the cell
    locate 1, 1
    print "x";
    ifnot t <> "" goto first
    let t = t + " "
first:
    let t = t + NumToStr(ScreenPeek(1))
    gosubreturn
