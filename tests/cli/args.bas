# Prints how many arguments the program got and the first two.
    print ArgCount()
    print ArgStr(1)
    print ArgStr(2)
    end
