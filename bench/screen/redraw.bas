# Screen benchmark: 2,000 frames, each clearing the whole 80 x 25 screen in a
# new colour and writing every row again in colours of its own, so that every
# cell changes in every frame. bench/screen/run times it in a tmux pane and
# counts the bytes written to the terminal.
.global frame long 0
.global row long 1
.global line string 0
    dim frame
    dim row
    dim line
    let line = "The quick brown fox jumps over the lazy dog. 0123456789 \xB0\xB1\xB2\xDB\xC4\xCD\xBA\xC9\xBB\xC8\xBC ~!@#$%^&*()"
    for frame = 1 to 2000 step 1, done
next_frame:
    color frame mod 16, (frame + 3) mod 8
    cls
    for row = 1 to 25 step 1, rows_done
next_row:
    color (frame + row) mod 16, (frame + row) mod 8
    locate row, 1
    print line;
    next next_row
rows_done:
    next next_frame
done:
    color 7, 0
    locate 25, 1
    print "checksum " + NumToStr(ScreenPeek(0) + ScreenPeek(3999));
    end
