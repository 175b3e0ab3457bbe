# Codes that the statement tables know nothing of: a top-level opcode and a
# sub-opcode of the statement group without a row are skipped, their own byte
# only, and the program goes on.
# expect: before
# expect: after
    print "before"
    .byte 2
    .byte 0 9
    .byte 0 255
    print "after"
