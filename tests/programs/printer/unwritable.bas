# A printer file that cannot be opened is an I/O error naming it.
# env: BASALT_PRINTER={work}/no/such/dir/out.txt
# exit: 1
# error: I/O error: cannot open the printer file
    lprint "x"
    end
