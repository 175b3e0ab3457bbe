# Takes the screen, hides the cursor, then stops with a run-time error.
    color 15, 4
    cls
    locate 3, 5, 0
    print "about to fail";
    print 1 / 0
    end
