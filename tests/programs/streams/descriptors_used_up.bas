# With every file descriptor in use, the open that fails is still reported as
# a run-time error: reporting it must not need a descriptor of its own.
# open-files: 9
# exit: 1
# error: cannot open file "f.txt": Too many open files
    object filestream.0.Open("f.txt", 0xFFFF)
    object filestream.1.Open("f.txt", 0)
    object filestream.2.Open("f.txt", 0)
    object filestream.3.Open("f.txt", 0)
    object filestream.4.Open("f.txt", 0)
    object filestream.5.Open("f.txt", 0)
    object filestream.6.Open("f.txt", 0)
    object filestream.7.Open("f.txt", 0)
    object filestream.8.Open("f.txt", 0)
    print "not reached"
