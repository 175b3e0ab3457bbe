# Open modes: create truncates, read-write keeps the contents and writes over
# them, write-only opens without truncating, sharing flags are accepted; the
# open-as-function form yields 0 for a file that cannot be opened and -1 when
# it opens.
# setup: printf 'old contents' > kept.txt && printf 'old contents' > truncated.txt && printf 'abcdef' > written.txt
# file: truncated.txt "new"
# file: kept.txt "NEW contents"
# file: written.txt "XYcdef"
# expect: 0 12
# expect: 0 -1
    object filestream.0.Open("truncated.txt", 0xFFFF)
    object filestream.0.WriteStr("new", 3)
    object filestream.0.Close
    object filestream.1.Open("kept.txt", 0x0042)
    print NumToStr(filestream.1.Position) + " " + NumToStr(filestream.1.Size)
    object filestream.1.WriteStr("NEW", 3)
    object filestream.1.Close
    object filestream.2.Open("written.txt", 0x0021)
    object filestream.2.WriteStr("XYZ", 2)
    object filestream.2.Close
    print NumToStr(filestream.3.Open("missing.txt", 0)) + " " + NumToStr(filestream.4.Open("kept.txt", 0))
