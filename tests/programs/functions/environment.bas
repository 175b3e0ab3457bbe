# The command line, the environment, result pairs and the console facts;
# InputLine takes CR LF or LF lines (also the last one without an end) and
# leaves the number it reads in the caller's number place; ReadStdIn takes
# what one read gives.
# args: one "two"
# env: BASALT_TEST_VALUE=a=b c
# stdin: "12\r\nhello\nrest\nraw"
# expect: 2 one "two" [a=b c] []
# expect: [hello] 12 [rest] 12 [raw] []
# expect: pair x 7 | 3 4
# expect: 1 80 25 10 - - 8 : :
.global line string 0
.global number double 0
    print NumToStr(ArgCount()) + " " + ArgStr(1) + " " + ArgStr(2) + " [" + EnvStr("BASALT_TEST_VALUE") + "] [" + EnvStr("BASALT_NOT_SET_ANYWHERE") + "]"
    dim line
    dim number
    let number = InputLine()
    let line = InputLine()
    print "[" + line + "] " + NumToStr(number) + " [" + InputLine() + "] " + NumToStr(number) + " [" + ReadStdIn(100) + "] [" + InputLine() + "]"
    result2 "pair"
    result3 "x"
    print ResultPair2() + " " + ResultPair3() + " " + NumToStr(7) + " | ";
    result2 3
    result3 4
    print NumToStr(ResultPair2()) + " " + NumToStr(ResultPair3())
    print NumToStr(IsConsoleProgram()) + " " + NumToStr(ConsoleColumns()) + " " + NumToStr(ConsoleRows()) + " " + NumToStr(Length(DateStr())) + " " + MidStr(DateStr(), 3, 1) + " " + MidStr(DateStr(), 6, 1) + " " + NumToStr(Length(TimeStr())) + " " + MidStr(TimeStr(), 3, 1) + " " + MidStr(TimeStr(), 6, 1)
    end
