# Every LOCATE form: an omitted row or column keeps the cursor's; coordinates
# outside the screen leave the cursor where it is; a cursor shape alone moves
# nothing. The page cursor follows LOCATE even where the screen cursor cannot
# go, and text that falls outside a page is dropped.
# expect: 5,1 5,10 7,10 7,10 3,4 3,4 3,4 3,4 25,80
# expect: 65 66 67 0 0
# screen: 5,1 5,10 7,10 7,10 3,4 3,4 3,4 3,4 25,80
# screen: 65 66 67 0 0
# screen: @
# screen:          #
.global r string 0
    dim r
    locate 5
    gosub report
    locate , 10
    gosub report
    locate 7, , 25
    gosub report
    locate , , 0
    gosub report
    locate 3, 4, 100
    gosub report
    locate , 4, 1
    gosub report
    locate 0, 0
    gosub report
    locate 26, 81
    gosub report
    locate 25, 80
    gosub report
    locate 3, 1
    printpage 1, "@";
    locate 0, 0
    printpage 1, "lost";
    locate 25, 79
    printpage 2, "AB";
    printpage 2, "CDEFG";
    locate 4, 10
    printpage 1, "#";
    pagecopy 1, 0
    locate 1, 1
    print r
    print NumToStr(PagePeek(2, 3996)) + " " + NumToStr(PagePeek(2, 3998)) + " " + NumToStr(PagePeek(2, 4000)) + " " + NumToStr(PagePeek(2, 4001)) + " " + NumToStr(PagePeek(2, 4002))
    end
report:
    ifnot r <> "" goto first
    let r = r + " "
first:
    let r = r + NumToStr(CursorRow()) + "," + NumToStr(CursorColumn(0))
    gosubreturn
