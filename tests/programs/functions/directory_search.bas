# The directory search over a fixture folder: Windows patterns (every name for
# "*.*", letters without regard to case), the attribute filter for hidden
# files and directories, sizes, attributes, the short name, and the times of a
# file written at 00:30 local time in a zone east of universal time (the date
# is the universal one, the time the local one).
# env: TZ=JST-9
# setup: mkdir sub && echo x > sub/inner.dat && printf hello > notes.txt && touch .hidden
# setup: printf 123 > ro.txt && chmod 444 ro.txt && touch "a long file name.text"
# setup: touch -d "2024-03-05 00:30:00" notes.txt
# expect: [a long file name.text|notes.txt|ro.txt|]
# expect: [.|..|a long file name.text|notes.txt|ro.txt|sub|]
# expect: [.hidden|a long file name.text|notes.txt|ro.txt|]
# expect: [notes.txt|ro.txt|] [inner.dat|] [] []
# expect: notes.txt 5 0 NOTES.TXT? notes.txt 0:30 3-4-2024 586503C0
# expect: ro.txt 1 [a long file name.text] sub 16 [sub] . 16
# expect: 1 0 0 1 0 0 -1
.global name string 0
.global list string 1
.global found string 2
    dim name
    dim list
    dim found
    gosub scan_all
    print "[" + list + "]"
    let list = FindFirstName("*.*", 16) + "|"
    gosub scan_rest
    print "[" + list + "]"
    let list = FindFirstName("*", 2) + "|"
    gosub scan_rest
    print "[" + list + "]"
    let list = FindFirstName("*.TXT", 0) + "|"
    gosub scan_rest
    let found = list
    let list = FindFirstName("sub/*.*", 0) + "|"
    gosub scan_rest
    print "[" + found + "] [" + list + "] [" + FindFirstName("*.none", 0) + "] [" + FindNextName() + "]"
    let name = FindFirstName("NOTES.*", 0)
    print name + " " + NumToStr(FoundSize()) + " " + NumToStr(FoundAttr()) + " " + UpperStr(FoundShortName()) + "? " + FoundName() + " " + FoundTime() + " " + FoundDate() + " " + HexStr(FoundDosTime())
    let name = FindFirstName("ro.txt", 0)
    print name + " " + NumToStr(FoundAttr()) + " [" + FindFirstName("a long*", 0) + FoundShortName() + "]" + "" + " " + FindFirstName("s?b", 16) + " " + NumToStr(FoundAttr()) + " [" + FoundShortName() + "] " + FindFirstName(".", 16) + " " + NumToStr(FoundAttr())
    print NumToStr(FileExists("notes.txt")) + " " + NumToStr(FileExists("sub")) + " " + NumToStr(DirExists("notes.txt")) + " " + NumToStr(DirExists("sub")) + " " + NumToStr(FileExists("missing")) + " " + NumToStr(DirExists("missing")) + " " + NumToStr(Length(CurrentDir()) > 1 and LeftStr(CurrentDir(), 1) = "/")
    end
scan_all:
    let list = FindFirstName("*.*", 0) + "|"
scan_rest:
    let name = FindNextName()
    ifnot Length(name) > 0 goto scan_done
    let list = list + name + "|"
    goto scan_rest
scan_done:
    gosubreturn
