# PRINT into a page writes cells at the page cursor without wrapping; a line
# end moves the page cursor to the next row. Numbers take the short general
# form. Page copies: screen to page, page to page, page to screen.
# screen: 0.13000000000X7
# screen: 1.5E20
# screen: 115 7
# attribute: 1 1 1E
# attribute: 1 14 4F
# attribute: 2 1 4F
# attribute: 2 7 00
# expect: top
# expect: row 2
# expect:    screen
# expect: 115 7
    print "top"
    print "row 2"
    print "   screen"
    pagecopy 0, 4
    color 14, 1
    locate 1, 1
    printpage 3, 0.1;
    printpage 3, 3000000000;
    color 15, 4
    printpage 3, "X";
    printpage 3, 7
    printpage 3, 1.5E20;
    locate 3, 1
    printpage 3, "";
    pagecopy 4, 5
    pagecopy 5.9, 6
    pagecopy 3, 0
    pagecopy -1, 0
    pagecopy 8, 0
    pagecopy 0, 0
    # page 6 holds the screen copied through pages 4 and 5
    color 7, 0
    print NumToStr(PagePeek(6, 2 * 163)) + " " + NumToStr(PagePeek(6, 2 * 163 + 1))
    end
