# A text whose acceptable prefix is not a complete number ("--5" keeps only
# the first sign) is a conversion
# error naming that prefix.
# exit: 1
# error: '-' is not a valid floating point value
    print NumToStr(StrToNum("--5"))
    end
