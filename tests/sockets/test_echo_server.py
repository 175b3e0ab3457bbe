#!/usr/bin/env python3
"""The echo server example against Python clients on loopback: lines come
back (CR LF kept), a client that goes mid-line leaves the server running, a
second server on the same port fails to listen, and the server stays up
through 10,000 sequential connections with its count of open descriptors back
where it started."""
import os
import socket
import subprocess
import sys
import tempfile
import time

from peers import assemble, fd_count, free_port

CONNECTIONS = 10_000


def read_line(f):
    return f.readline()


def main():
    basalt, root = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        program = assemble(basalt, os.path.join(root, "examples", "echo_server.bas"), tmp)
        port = free_port()
        clients = CONNECTIONS + 3
        server = subprocess.Popen([basalt, "run", program, str(port), str(clients)],
                                  stdout=subprocess.PIPE, text=True)
        try:
            assert server.stdout.readline() == f"echo server on port {port}\n"

            # A second server cannot take the same port.
            second = subprocess.run([basalt, "run", program, str(port), "1"], capture_output=True, text=True,
                                    timeout=30)
            assert second.stdout == f"cannot listen on port {port}\n", second.stdout

            start = fd_count(server.pid)

            with socket.create_connection(("127.0.0.1", port)) as c:
                f = c.makefile("rb")
                assert f.readline().startswith(b"hello, client 1")
                c.sendall(b"abc\n")
                assert f.readline() == b"abc\n"
                c.sendall(b"with cr\r\n")
                assert f.readline() == b"with cr\r\n"
                c.sendall(b"\n")
                assert f.readline() == b"\n"
                c.sendall(b"bye\n")
                assert f.read() == b""

            # A client that sends half a line and goes: the server echoes what
            # came into a closed connection and serves the next client.
            c = socket.create_connection(("127.0.0.1", port))
            c.makefile("rb").readline()
            c.sendall(b"partial line")
            c.close()

            for n in range(CONNECTIONS):
                with socket.create_connection(("127.0.0.1", port)) as c:
                    f = c.makefile("rb")
                    assert f.readline().startswith(b"hello, client %d" % (n + 3))
                    c.sendall(b"bye\n")
                    assert f.read() == b""

            # The server closes each client before it accepts the next one.
            deadline = time.time() + 10
            while fd_count(server.pid) != start and time.time() < deadline:
                time.sleep(0.05)
            assert fd_count(server.pid) == start, (fd_count(server.pid), start)

            with socket.create_connection(("127.0.0.1", port)) as c:
                f = c.makefile("rb")
                f.readline()
                c.sendall(b"last\nbye\n")
                assert f.readline() == b"last\n"
            out, _ = server.communicate(timeout=30)
            assert out == f"served {clients} client(s)\n", out
            assert server.returncode == 0
        finally:
            if server.poll() is None:
                server.kill()
    print("ok")


if __name__ == "__main__":
    main()
