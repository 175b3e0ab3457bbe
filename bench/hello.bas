# hello: start-up and shut-down of a console program that prints one line;
# Lua and Python run the same one line from the command line.
    print "hello"
    end
