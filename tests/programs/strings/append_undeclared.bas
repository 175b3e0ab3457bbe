# Appending to a string variable that was never declared stops with the same
# error as reading it.
# error: string variable 3
# exit: 1
    dim g.string.0
    let g.string.3 = g.string.3 + "x"
    end
