# PRINT writes integers plainly, other numbers with nine decimals, and falls
# back to sixteen characters with one decimal when a number leaves the 32-bit
# range; a trailing ';' stays on the line. The unbuffered write ends lines with
# LF alone and uses the short general form.
# expect-raw: "3\r\n2.500000000\r\n    3000000000.0\r\n-7ab\r\n0.1\nx3000000000\n"
    print 3
    print 2.5
    print 3000000000
    print -7;
    print "a";
    print "b"
    write 0.1
    write "x";
    write 3000000000
    end
