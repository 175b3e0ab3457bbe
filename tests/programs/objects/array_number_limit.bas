# Object arrays are numbered 0 to 50.
# exit: 1
# error: object array number 51 is outside 0 to 50
    dim array memorystream 51 (3)
