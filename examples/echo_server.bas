# A line-based echo server: every line a client sends comes back, until the
# client sends "bye" or goes. Clients are served one after another.
#
#   basalt asm examples/echo_server.bas -o echo.bin
#   basalt run echo.bin 7777          # serve on port 7777 (the default)
#   nc localhost 7777                 # in another terminal: type lines
#
# A second argument N stops the server after N clients. With the argument
# "demo" the program plays both sides once and exits (that is how it runs as a
# test):
# args: demo
# expect: echo server on port 47931
# expect: the server read: hello
# expect: the client read back: hello
# expect: served 1 client(s)
.global port long 0
.global server long 1
.global client long 2
.global limit long 3
.global served long 4
.global peer long 5
.global line string 0
.global demo long 6

    dim g.socket.0
    dim port
    dim server
    dim client
    dim limit
    dim served
    dim peer
    dim demo
    dim line
    let port = 7777
    ifnot ArgCount() >= 1 goto arguments_read
    ifnot ArgStr(1) = "demo" goto port_argument
    let demo = 1
    let port = 47931
    let limit = 1
    goto arguments_read
port_argument:
    let port = StrToNum(ArgStr(1))
    ifnot ArgCount() >= 2 goto arguments_read
    let limit = StrToNum(ArgStr(2))
arguments_read:
    let server = socket.0.ServerOpen(port)
    ifnot server < 0 goto listening
    print "cannot listen on port " + NumToStr(port)
    end
listening:
    print "echo server on port " + NumToStr(port)
    ifnot demo goto next_client
    # The demo connects to itself: the connection waits in the backlog until
    # it is accepted below.
    let peer = socket.0.Connect("127.0.0.1", port)
    object socket.0.SendLine(peer, "hello")
    object socket.0.SendLine(peer, "bye")
next_client:
    let client = socket.0.Accept(server)
    ifnot client < 0 goto welcome
    print "accept failed"
    end
welcome:
    let served = served + 1
    ifnot demo = 0 goto read_line
    object socket.0.SendLine(client, "hello, client " + NumToStr(served) + ": lines come back, bye ends")
read_line:
    let line = socket.0.ReadLine(client)
    ifnot socket.0.LastCount >= 0 goto client_done
    ifnot line = "bye" goto echo
    goto client_done
echo:
    ifnot demo goto send_back
    print "the server read: " + line
send_back:
    object socket.0.SendLine(client, line)
    goto read_line
client_done:
    object socket.0.Close(client)
    ifnot demo goto limit_check
    print "the client read back: " + socket.0.ReadLine(peer)
    object socket.0.Close(peer)
limit_check:
    ifnot limit > 0 goto next_client
    ifnot served >= limit goto next_client
    object socket.0.Close(server)
    print "served " + NumToStr(served) + " client(s)"
    end
