# Only port 0x61 can be read, and a word read of it also reaches 0x62.
# exit: 1
# expect: 0
# error: I/O port 0x62 cannot be read
    print PortInByte(0x61) and 3
    print PortInWord(0x61)
    end
