# Floor and Ceiling give 32-bit integers; beyond that range they fault.
# exit: 1
# error: does not fit a 32-bit integer
    print NumToStr(Floor(3e9))
    end
