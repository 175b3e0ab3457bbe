# What a file stream wrote reaches the file when the program stops with a
# run-time error, without a close.
# exit: 1
# error: division by zero
# file: out.txt "first\r\nsecond\r\n"
.global zero double 0
    dim zero
    object filestream.0.Open("out.txt", 0xFFFF)
    object filestream.0.WriteLine("first")
    object filestream.0.WriteLine("second")
    print 1 / zero
