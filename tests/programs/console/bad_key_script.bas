# A scripted key name that does not exist stops the program when it reads keys.
# keys: a{Nokey}
# exit: 1
# error: BASALT_KEYS: unknown key name {Nokey}
    print "before"
    print KeyInput()
    end
# expect: before
