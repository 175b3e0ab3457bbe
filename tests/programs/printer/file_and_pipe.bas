# Printing to a file named by the printer setting: each statement's text is
# appended, numbers in the PRINT format, ";" staying on the line; enddoc
# closes the document and the next print opens it again.
# env: BASALT_PRINTER={work}/printed.txt
# expect: done
# file: printed.txt "Total: 42\r\n1.500000000\r\nsecond page\r\n"
    lprint "Total: ";
    lprint 42
    lprint 1.5
    enddoc
    enddoc
    lprint "second page"
    print "done"
    end
