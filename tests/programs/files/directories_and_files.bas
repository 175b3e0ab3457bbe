# Making, entering, renaming and removing: directories and files in the run's
# working directory. Failures of mkdir, rmdir, kill and rename are ignored;
# rename does not replace an existing file; chdrive makes a directory current
# and ignores a drive name.
# expect: in sub
# expect: done
# file: sub/moved.txt "first"
# file: sub/keep.txt "second"
# absent: gone
# absent: sub/one.txt
    mkdir "sub"
    mkdir "sub"
    mkdir "gone"
    rmdir "gone"
    rmdir "missing"
    kill "missing.txt"
    chdir "sub"
    runwait "printf first > one.txt; printf second > keep.txt; printf third > victim.txt"
    rename "one.txt", "moved.txt"
    rename "victim.txt", "keep.txt"
    rename "nothing.txt", "other.txt"
    kill "victim.txt"
    runwait "test -f keep.txt && echo in sub"
    chdrive "D:"
    chdir ".."
    chdrive "sub"
    chdrive ".."
    print "done"
    end
