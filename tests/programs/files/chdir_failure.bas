# A directory that cannot be entered stops the program with an I/O error that
# names the path.
# exit: 1
# error: I/O error: cannot change the current directory to 'no/such/dir': No such file or directory
    chdir "no/such/dir"
    print "not reached"
    end
