# A statement whose operand runs past the end of the program.
# rawfile: 1e 04 00 00 00 00 02 02 07 00 00 0b 00 00 00
# exit: 2
# error: runs past the end of the program
