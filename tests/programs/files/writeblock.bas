# An embedded block written out to a file, byte for byte: the resource chunk
# is the first of the program, so its length field is at position 1. A
# position that holds no block is an error.
.resource Data hex "00 01 02 FF 0D 0A 41"
# file: out.bin "\x00\x01\x02\xff\r\nA"
# exit: 1
# error: writeblock: position 99999 holds no block of the program
    writeblock 1, "out.bin"
    writeblock 99999, "bad.bin"
    end
