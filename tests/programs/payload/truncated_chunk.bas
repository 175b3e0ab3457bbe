# A subroutine chunk whose length runs past the end of the payload.
# rawfile: 0a ff 00 00 00 22 22 07 00 00 00
# exit: 2
# error: truncated subroutine chunk
