# A closed file stream cannot be used.
# exit: 1
# error: file stream 0 is not open
    object filestream.0.Open("x.txt", 0xFFFF)
    object filestream.0.Close
    print filestream.0.Size
