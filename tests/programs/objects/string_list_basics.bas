# String lists: adding, sorting case-insensitively, searching, joining, and
# string lists passed to a subroutine by reference.
# expect: 3
# expect: Apple,cherry
# expect: 0
# expect: Apple|banana|cherry
# expect: 1
# expect: Apple
# expect: banana
# expect: cherry
# expect: 0
    dim g.stringlist.1
    object stringlist.1.Add("banana")
    object stringlist.1.Add("Apple")
    object stringlist.1.Add("cherry")
    print stringlist.1.Count
    object stringlist.1.Sorted(1)
    print stringlist.1.Item(0) + "," + stringlist.1.Item(2)
    print stringlist.1.IndexOf("APPLE")
    print stringlist.1.Join(0, 9, "|")
    print stringlist.1.Sorted
    call Show (ref stringlist 1 form(8))
    end
.sub Show
    print p.stringlist.0.Text;
    letarg p.stringlist.0.Clear
    print p.stringlist.0.Count
    endbody
.end
