# A sorted list set to refuse duplicates stops with the class library's error.
# exit: 1
# error: String list does not allow duplicates
    dim g.stringlist.0
    object stringlist.0.Duplicates(2)
    object stringlist.0.Sorted(1)
    object stringlist.0.Add("same")
    object stringlist.0.Add("SAME")
