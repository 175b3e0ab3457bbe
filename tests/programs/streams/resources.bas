# A resource written to a stream, then copied to a file; the stream's write
# and read of single bytes.
.resource Greeting hex "48 65 6C 6C 6F"
# file: out.bin "Hello!"
# expect: 72 101
    object filestream.0.Open("out.bin", 0xFFFF)
    object filestream.0.WriteResource(Greeting)
    object filestream.0.WriteByte(33 + 256)
    object filestream.0.Position(0)
    print NumToStr(filestream.0.ReadByte) + " " + NumToStr(filestream.0.ReadByte)
