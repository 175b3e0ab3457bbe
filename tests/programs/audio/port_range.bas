# A port number outside 0 to 65535 names no port.
# exit: 1
# error: I/O port 65602 does not exist
    outbyte 0x10042, 1
    end
