# Fetches a page over HTTP/1.0 and prints the reply line by line.
# Arguments: HOST PORT PATH
.global handle long 0
.global line string 0
    dim g.socket.0
    dim handle
    dim line
    let handle = socket.0.Connect(ArgStr(1), StrToNum(ArgStr(2)))
    ifnot handle < 0 goto connected
    print "connect failed"
    end
connected:
    let line = "GET " + ArgStr(3) + " HTTP/1.0\r\nHost: " + ArgStr(1) + "\r\n\r\n"
    object socket.0.SendBytes(handle, line, Length(line))
    print "sent " + NumToStr(socket.0.LastCount)
next_line:
    let line = socket.0.ReadLine(handle)
    ifnot socket.0.LastCount >= 0 goto done
    print "[" + line + "]"
    goto next_line
done:
    print "peer " + socket.0.PeerAddress(handle) + " closed"
    object socket.0.Close(handle)
