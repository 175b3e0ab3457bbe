# Draws a coloured frame, then shows the bytes of every key read on its own
# row until q. Run under tmux by test_tmux.py.
.global k string 0
.global row long 0
.global codes string 1
    dim k
    dim row
    dim codes
    color 14, 1
    cls
    locate 1, 1
    print "\xC9\xCD\xCD\xBB ready";
    color 7, 0
    let row = 3
wait:
    let k = KeyInput()
    ifnot k = "" goto got
    goto wait
got:
    # the key's bytes, read back from a page (which takes every byte as a
    # cell), and the key shown at the top
    locate 2, 1
    printpage 1, k;
    let codes = NumToStr(PagePeek(1, 160))
    ifnot Length(k) = 2 goto one
    let codes = codes + " " + NumToStr(PagePeek(1, 162))
one:
    locate row, 1
    print "key " + codes;
    let row = row + 1
    ifnot k = "q" goto wait
    locate row, 1
    print "bye"
    end
