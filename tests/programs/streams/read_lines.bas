# ReadLine over CR LF, LF and a last line without a line end; LineCount counts
# line feeds and keeps the position; EOF is -1 at the end only.
# setup: printf 'one\r\ntwo\n\nlast' > lines.txt
# expect: 3 0
# expect: [one] 5
# expect: [two]
# expect: []
# expect: [last] -1
# expect: [] -1
# expect: [A] 3 [B]
# expect: -1
    object filestream.0.Open("lines.txt", 0)
    print NumToStr(filestream.0.LineCount) + " " + NumToStr(filestream.0.Position)
    print "[" + filestream.0.ReadLine + "] " + NumToStr(filestream.0.Position)
    print "[" + filestream.0.ReadLine + "]"
    print "[" + filestream.0.ReadLine + "]"
    print "[" + filestream.0.ReadLine + "] " + NumToStr(filestream.0.EOF)
    print "[" + filestream.0.ReadLine + "] " + NumToStr(filestream.0.EOF)
    dim g.memorystream.0
    object memorystream.0.WriteNum(0x0A0D41, 4)
    object memorystream.0.Size(4)
    object memorystream.0.Seek(-1, 2)
    object memorystream.0.WriteStr("B", 1)
    object memorystream.0.Position(0)
    print "[" + memorystream.0.ReadLine + "] " + NumToStr(memorystream.0.Position) + " [" + memorystream.0.ReadLine + "]"
    object filestream.1.Open("empty.txt", 0xFFFF)
    print filestream.1.EOF
