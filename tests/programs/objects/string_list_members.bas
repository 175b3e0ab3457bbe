# Split with empty pieces, Join bounds, duplicates while sorted (ignore,
# accept), Delete of an invalid position, Exchange, Insert, Item and Text.
# expect: 3 [a] [] [b]
# expect: a,,b
# expect: 0
# expect: 2 1
# expect: 3
# expect: [b] [a]
# expect: z|b|a
# expect: one
# expect: two
    dim g.stringlist.3
    print NumToStr(stringlist.0.Split("a,,b", ",")) + " [" + stringlist.0.Item(0) + "] [" + stringlist.0.Item(1) + "] [" + stringlist.0.Item(2) + "]"
    print stringlist.0.Join(0, 100, ",")
    print stringlist.0.Split("abc", "")
    object stringlist.1.Sorted(1)
    object stringlist.1.Add("x")
    object stringlist.1.Add("X")
    object stringlist.1.Add("y")
    object stringlist.1.Duplicates(1)
    object stringlist.1.Add("x")
    print NumToStr(stringlist.1.IndexOf("y")) + " " + NumToStr(stringlist.1.Duplicates)
    print stringlist.1.Count
    object stringlist.2.Add("a")
    object stringlist.2.Add("b")
    object stringlist.2.Delete(5)
    object stringlist.2.Exchange(0, 1)
    print "[" + stringlist.2.Item(0) + "] [" + stringlist.2.Item(1) + "]"
    object stringlist.2.Insert(0, "z")
    print stringlist.2.Join(0, 2, "|")
    object stringlist.3.Text("one\r\ntwo")
    print stringlist.3.Text;
