# exit: 1
# error: NEXT without FOR
    next here
here:
    end
