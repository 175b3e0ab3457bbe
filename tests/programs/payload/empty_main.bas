# A main code of four bytes or fewer does not run; the program ends normally.
# rawfile: 1e 04 00 00 00 00 02 02 01 09 00 00 00
# exit: 0
