# Slicing, case, trimming and padding clamp positions and counts instead of
# failing.
# expect: [abc][abc][][ab][][bcd]
# expect: [A][65][0][ABC-XYZ][abc-xyz][x  ][  x]
# expect: [***][][     ][][000000FF][FFFFFFFF]
# expect: [abef][abcdef][abcdef][aXYbc][XYabc][abcXY]
# expect: [abXYef][abXYZ][XYabc][cba]
    print "[" + LeftStr("abc", 5) + "][" + RightStr("abc", 5) + "][" + RightStr("abc", 0) + "][" + MidStr("abcdef", 0, 2) + "][" + MidStr("abc", 4, 1) + "][" + MidStr("abcdef", 2, 3) + "]"
    print "[" + CharOf(321) + "][" + NumToStr(CodeOf("ABC")) + "][" + NumToStr(CodeOf("")) + "][" + UpperStr("abC-xyz") + "][" + LowerStr("ABC-XyZ") + "][" + TrimLeft("  x  ") + "][" + TrimRight("  x  ") + "]"
    print "[" + RepeatChar(3, "*x") + "][" + RepeatChar(32768, "*") + "][" + Spaces(5.9) + "][" + Spaces(-1) + "][" + HexStr(255) + "][" + HexStr(-1) + "]"
    print "[" + DeleteStr("abcdef", 3, 2) + "][" + DeleteStr("abcdef", 7, 1) + "][" + DeleteStr("abcdef", 0, 2) + "][" + InsertStr("XY", "abc", 2) + "][" + InsertStr("XY", "abc", -3) + "][" + InsertStr("XY", "abc", 9) + "]"
    print "[" + OverwriteStr("abcdef", "XY", 3) + "][" + OverwriteStr("abc", "XYZ", 3) + "][" + OverwriteStr("abc", "XY", 0) + "][" + Reverse("abc") + "]"
    end
