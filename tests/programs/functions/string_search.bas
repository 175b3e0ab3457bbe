# Searches forward and backward in both forms, counting, replacing, splitting
# and base conversion.
# expect: 3 4 0 0 4.5 0
# expect: 4 3 0 0 4
# expect: 2 0 [ababab] [a-b] [abc]
# expect: [] [c] [] [a,b] [b]
# expect: [101] [] [255] [11] [FF] [Z]
    print NumToStr(FindStr("hello", "l", 0)) + " " + NumToStr(FindStr(4, "hello", "l")) + " " + NumToStr(FindStr(9, "hello", "l")) + " " + NumToStr(FindStr("hello", "", 0)) + " " + NumToStr(FindStr(4.5, "hello", "l")) + " " + NumToStr(FindStr(1, "hello", "z"))
    print NumToStr(FindStrLast("hello", "l", 0)) + " " + NumToStr(FindStrLast(3, "hello", "l")) + " " + NumToStr(FindStrLast("hi", "hello", 0)) + " " + NumToStr(FindStrLast(2, "hello", "l")) + " " + NumToStr(FindStrLast("hello", "l", 0))
    print NumToStr(CountOf("aaaa", "aa")) + " " + NumToStr(CountOf("abc", "")) + " [" + ReplaceAll("aaa", "a", "ab") + "] [" + ReplaceAll("a, b", ", ", "-") + "] [" + ReplaceAll("abc", "", "x") + "]"
    print "[" + FieldOf("a,b,,c", ",", 3) + "] [" + FieldOf("a,b,,c", ",", 4) + "] [" + FieldOf("a,b", ",", 3) + "] [" + FieldOf("a,b", "", 1) + "] [" + FieldOf("a::b", "::", 2) + "]"
    print "[" + BinStr(5) + "] [" + BinStr(0) + "] [" + ConvertBase("FF", 16, 10) + "] [" + ConvertBase("3", 10, 2) + "] [" + ConvertBase("255", 10, 16) + "] [" + ConvertBase("35", 10, 36) + "]"
    end
