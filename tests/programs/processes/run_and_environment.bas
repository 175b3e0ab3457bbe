# Command lines run through the shell: runwait waits for the command to end,
# run goes on at once (its file arrives later); environment variables set by
# the program are seen by the commands it starts; the command-line items grow
# as needed.
# args: one
# expect: before
# expect: waited
# expect: not yet
# expect: after
# expect: [a b=c] [x y] [] [whole]
# expect: 5 [one] [] [] [] [five]
# file: late.txt "late"
    print "before"
    runwait "sleep 0.2; echo waited"
    run "sleep 1; printf late > late.txt"
    runwait "test -f late.txt || echo not yet"
    print "after"
    setenv "BASALT_T1=a b=c"
    setenv "BASALT_T2 x y"
    setenv "BASALT_T3="
    setenv "BASALT_T4=whole"
    runwait "printf '[%s] [%s] [%s] [%s]\n' \"$BASALT_T1\" \"$BASALT_T2\" \"${BASALT_T3-unset}\" \"$BASALT_T4\""
    setarg 5, "five"
    print NumToStr(ArgCount()) + " [" + ArgStr(1) + "] [" + ArgStr(2) + "] [" + ArgStr(3) + "] [" + ArgStr(4) + "] [" + ArgStr(5) + "]"
    runwait "for i in $(seq 100); do [ -f late.txt ] && break; sleep 0.1; done"
    end
