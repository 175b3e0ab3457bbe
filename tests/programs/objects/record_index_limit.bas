# Record tables hold positions 0 to 50.
# exit: 1
# error: rect 51: the table of this kind holds positions 0 to 50
    object rect.51.Left(1)
