# Without the printer setting and without lp there is no printer: an I/O error.
# env: BASALT_PRINTER=
# env: PATH=/nonexistent
# exit: 1
# error: I/O error: no printer
    lprint "x"
    end
