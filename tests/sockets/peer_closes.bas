# Talks to a peer that misbehaves. Arguments: PORT MODE.
# MODE lines: reads lines from a peer that waits for a line, sends "A\r\n",
# then "\nxyz", and closes. MODE flood: sends until the peer, which closes
# after a few bytes, makes a send fail.
.global handle long 0
.global line string 0
.global block string 1
.global sends long 1
    dim g.socket.0
    dim handle
    dim line
    dim block
    dim sends
    let handle = socket.0.Connect("127.0.0.1", StrToNum(ArgStr(1)))
    ifnot ArgStr(2) = "lines" goto flood
    print "ready " + NumToStr(socket.0.Ready(handle))
    object socket.0.SendLine(handle, "go")
lines:
    let line = socket.0.ReadLine(handle)
    print "[" + line + "] " + NumToStr(socket.0.LastCount)
    ifnot socket.0.LastCount < 0 goto lines
    print "read " + NumToStr(Length(socket.0.Read(handle, 100))) + " " + NumToStr(socket.0.LastCount)
    end
flood:
    let block = "0123456789abcdef"
grow:
    let block = block + block
    ifnot Length(block) >= 65536 goto grow
send:
    let sends = sends + 1
    object socket.0.SendBytes(handle, block, 1000000)
    ifnot socket.0.LastCount < 0 goto send
    print "send failed with " + NumToStr(socket.0.LastCount)
    print "a closed peer answers SendLine with " + NumToStr(socket.0.SendLine(handle, "x"))
    print "still running"
