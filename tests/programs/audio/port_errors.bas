# Any port but the speaker's stops the program with an error naming it.
# exit: 1
# error: I/O port 0x3F8 cannot be written: only the PC speaker is emulated
    outbyte 0x3F8, 65
    print "not reached"
    end
