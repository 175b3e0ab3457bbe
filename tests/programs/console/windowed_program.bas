# A windowed program has no console: the handles stay 0, screen statements do
# nothing visible, peeks read 0, the cursor reads as 1, 1 and no key arrives,
# even a scripted one; PRINT still writes to standard output.
# options: --windowed
# keys: abc
# expect: 0 0 0 0 1 1 []
.global k string 0
    dim k
    cls
    locate 5, 5
    poke 0, 65
    poke 1, 0x1F
    pokepage 1, 0, 66
    printpage 2, "x";
    let k = KeyInput()
    print NumToStr(ConsoleInHandle()) + " " + NumToStr(ConsoleOutHandle()) + " " + NumToStr(ScreenPeek(0)) + " " + NumToStr(PagePeek(1, 0)) + " " + NumToStr(CursorRow()) + " " + NumToStr(CursorColumn(0)) + " [" + k + "]"
    end
