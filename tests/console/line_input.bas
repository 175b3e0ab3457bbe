# Reads a line while the screen is taken: the terminal echoes and edits the
# line as a console does, and the keys work again afterwards.
.global name string 0
.global k string 1
    dim name
    dim k
    color 15, 1
    cls
    locate 5, 5
    print "Name? ";
    let name = InputLine()
    locate 7, 5
    print "Hello, " + name + "!";
wait:
    let k = KeyInput()
    ifnot k = "q" goto wait
    locate 9, 1
    end
