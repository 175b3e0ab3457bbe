# The scanner, the general format and the number formats; the decimal
# separator set by the program changes both directions.
# expect: 1234 1500 0 0 -7 0.5
# expect: 2.5 -0.5 1E-5 0.333333333 1E10 1.23456789E11
# expect: [1.235E+03] [1234.57] [1,234,567.89] [$1,234.50] [-$0.50] [3] [1.00000000000000E+20]
# expect: [3 items at 2.00] [   42|abc   |00FF] [1,234.50] [100% sure]
# expect: 2,5 1,5 [1,234,50]
# expect: 3.25
    print NumToStr(StrToNum(" 12 34")) + " " + NumToStr(StrToNum("1.5e3xyz")) + " " + NumToStr(StrToNum("abc")) + " " + NumToStr(StrToNum("e5")) + " " + NumToStr(StrToNum("-7")) + " " + NumToStr(StrToNum(".5"))
    print NumToStr(2.5) + " " + NumToStr(-0.5) + " " + NumToStr(1e-5) + " " + NumToStr(1 / 3) + " " + NumToStr(1e10) + " " + NumToStr(123456789012)
    print "[" + FormatNum(1234.5678, 1, 4, 2) + "] [" + FormatNum(1234.5678, 2, 15, 2) + "] [" + FormatNum(1234567.891, 3, 15, 2) + "] [" + FormatNum(1234.5, 4, 15, 2) + "] [" + FormatNum(-0.5, 4, 15, 2) + "] [" + FormatNum(2.5, 2, 15, 0) + "] [" + FormatNum(1e20, 2, 15, 2) + "]"
    print "[" + FormatStr("%d items at %.2f", 3.7, 2) + "] [" + FormatStr("%5d|%-6s|%.4x", 42, "abc", 255) + "] [" + FormatStr("%n", 1234.5) + "] [" + FormatStr("100%% %s", "sure") + "]"
    decimalseparator ","
    print NumToStr(2.5) + " " + NumToStr(StrToNum("1,5")) + " [" + FormatNum(1234.5, 3, 15, 2) + "]"
    decimalseparator 46
    print NumToStr(StrToNum("3.25") + 0) + ""
    end
