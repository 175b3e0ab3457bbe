# A stream opened for reading refuses writes.
# setup: printf 'data' > data.txt
# exit: 1
# error: cannot write to file "data.txt": the stream was opened for reading only
# file: data.txt "data"
    object filestream.0.Open("data.txt", 0)
    object filestream.0.WriteStr("x", 1)
