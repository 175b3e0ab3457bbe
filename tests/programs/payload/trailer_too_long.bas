# A trailer that claims more bytes than the file holds.
# rawfile: 1e 04 00 00 00 22 ff 00 00 00
# exit: 2
# error: not a valid program
