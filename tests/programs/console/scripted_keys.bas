# Key strings from scripted keys: characters as one byte; keys that type
# nothing as Esc and their scan code; a lone modifier as nothing until key
# reporting is on; Enter, Backspace and Tab as their control characters.
# expect-raw: "[a]\r\n[\x1bH]\r\n[\x1bP]\r\n[\x1bK]\r\n[\x1bM]\r\n[\x1bG]\r\n[\x1bO]\r\n[\x1bI]\r\n[\x1bQ]\r\n[\x1bR]\r\n[\x1bS]\r\n[\x1b;]\r\n[\x1bD]\r\n[\x1bW]\r\n[\x1bX]\r\n[]\r\n[\r]\r\n[\x08]\r\n[\t]\r\n[\x1b]\r\n[\x03]\r\n[x]\r\n[\x1b?]\r\n[{]\r\n[}]\r\n[Z]\r\nnone yet\r\n[\x1b*]\r\n[\x1b\x1d]\r\n[q]\r\n"
# keys: a{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}{F1}{F10}{F11}{F12}{Shift}{Enter}{Backspace}{Tab}{Esc}{Ctrl+C}{Alt+x}{Shift+F5}{{}{}}Z{wait 30}{Shift}{Ctrl}q
.global k string 0
.global n long 1
.global polls long 2
    dim k
    dim n
    dim polls
    for n = 1 to 26 step 1, done
next_key:
    let k = KeyInput()
    gosub show
    next next_key
done:
    # the keys after the pause are not there yet
    let k = KeyInput()
    ifnot k = "" goto wrong
    print "none yet"
    keymode 1
wait_key:
    let k = KeyInput()
    ifnot k = "" goto got
    goto wait_key
got:
    gosub show
    ifnot k = "q" goto wait_key
    end
wrong:
    print "a key came before its time"
    end
show:
    print "[" + k + "]"
    gosubreturn
