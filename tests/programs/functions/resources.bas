# The resource chunks: their count and the position of each length field;
# positions outside the table give 0.
# expect: 2 -1 -1 0 0
.resource first hex "41 42"
.resource second hex "43"
    print NumToStr(ChunkCount()) + " " + NumToStr(ChunkPosition(0) > 0) + " " + NumToStr(ChunkPosition(1) = ChunkPosition(0) + 4 + 2 + 1) + " " + NumToStr(ChunkPosition(2)) + " " + NumToStr(ChunkPosition(-1))
    end
