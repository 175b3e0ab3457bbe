# A file copied through two file streams, and once more by way of a memory
# stream, arrives byte for byte.
# setup: head -c 300000 /dev/urandom > source.bin
# check: cmp source.bin copy.bin && cmp source.bin copy2.bin
# expect: 300000
# expect: 300000 300000
    object filestream.0.Open("source.bin", 0)
    object filestream.1.Open("copy.bin", 0xFFFF)
    object filestream.1.CopyFrom(filestream.0, filestream.0.Size)
    print filestream.1.Position
    object filestream.1.Close
    dim g.memorystream.0
    object filestream.0.Position(0)
    # A count of 0 copies the whole source from its start.
    object memorystream.0.CopyFrom(filestream.0, 0)
    object filestream.0.Close
    object filestream.2.Open("copy2.bin", 0xFFFF)
    object memorystream.0.Position(0)
    object filestream.2.CopyFrom(memorystream.0, memorystream.0.Size)
    print NumToStr(memorystream.0.Size) + " " + NumToStr(filestream.2.Size)
    object filestream.2.Close
