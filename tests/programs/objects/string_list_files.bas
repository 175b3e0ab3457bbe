# String lists through files and streams: LF, CR LF and CR lines read; CR LF
# written; a round trip through a memory stream; adding another list.
# setup: printf 'alpha\nbeta\r\ngamma\rdelta' > in.txt
# file: out.txt "alpha\r\nbeta\r\ngamma\r\ndelta\r\n"
# expect: 4 [gamma] [delta]
# expect: 4 [beta]
# expect: 8
    dim g.stringlist.1
    object stringlist.0.LoadFromFile("in.txt")
    print NumToStr(stringlist.0.Count) + " [" + stringlist.0.Item(2) + "] [" + stringlist.0.Item(3) + "]"
    object stringlist.0.SaveToFile("out.txt")
    dim g.memorystream.0
    object stringlist.0.SaveToStream(memorystream.0)
    object memorystream.0.Position(0)
    object stringlist.1.LoadFromStream(memorystream.0)
    print NumToStr(stringlist.1.Count) + " [" + stringlist.1.Item(1) + "]"
    object stringlist.1.AddStrings(stringlist.0)
    print stringlist.1.Count
