# exit: 1
# error: array number 101 is outside 0 to 100
    dim array long 101 (3)
    end
