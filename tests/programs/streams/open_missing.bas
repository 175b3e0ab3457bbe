# A file that cannot be opened is a run-time error with the path and the
# system's reason.
# exit: 1
# error: cannot open file "missing.txt": No such file or directory
    object filestream.0.Open("missing.txt", 0)
