#!/usr/bin/env python3
"""Basalt clients against Python peers on loopback: a page fetched from
python3 -m http.server (the host given by name), lines read from a peer that
closes without a final line feed, and sends to a peer that has gone (no
SIGPIPE: the send yields -1 and the program goes on)."""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

from peers import assemble, free_port

HERE = os.path.dirname(os.path.abspath(__file__))


def run(basalt, program, *args):
    r = subprocess.run([basalt, "run", program, *args], capture_output=True, timeout=60)
    assert r.returncode == 0, (r.returncode, r.stdout, r.stderr)
    return r.stdout.decode("latin-1").split("\r\n")[:-1]


def http_page(basalt, tmp):
    program = assemble(basalt, os.path.join(HERE, "http_client.bas"), tmp)
    site = os.path.join(tmp, "site")
    os.mkdir(site)
    with open(os.path.join(site, "page.txt"), "w") as f:
        f.write("first line\nsecond line\n")
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"], cwd=site,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", port)).close()
                break
            except OSError:
                assert time.time() < deadline, "http.server did not start"
                time.sleep(0.1)
        lines = run(basalt, program, "localhost", str(port), "/page.txt")
    finally:
        server.kill()
        server.wait()
    assert lines[0].startswith("sent "), lines
    assert lines[1].startswith("[HTTP/1.0 200 OK\r]"), lines
    assert "[first line]" in lines and "[second line]" in lines, lines
    assert lines[-1] == "peer 127.0.0.1 closed", lines


def serve_once(listener, behaviour):
    def body():
        conn, _ = listener.accept()
        with conn:
            behaviour(conn)
    thread = threading.Thread(target=body)
    thread.start()
    return thread


def lines_then_close(basalt, tmp):
    program = assemble(basalt, os.path.join(HERE, "peer_closes.bas"), tmp)
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen()

        def behaviour(conn):
            conn.makefile("rb").readline()
            conn.sendall(b"A\r\n")
            time.sleep(0.2)
            conn.sendall(b"\nxyz")
        thread = serve_once(listener, behaviour)
        lines = run(basalt, program, str(listener.getsockname()[1]), "lines")
        thread.join()
    # The carriage return stays, the line feed goes; text that ends without a
    # line feed is kept whole; after the end the count is -1.
    assert lines == ["ready 0", "[A\r] 2", "[] 0", "[xyz] 3", "[] -1", "read 0 0"], lines


def flood_closed_peer(basalt, tmp):
    program = assemble(basalt, os.path.join(HERE, "peer_closes.bas"), tmp)
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen()
        thread = serve_once(listener, lambda conn: conn.recv(10))
        lines = run(basalt, program, str(listener.getsockname()[1]), "flood")
        thread.join()
    assert lines == ["send failed with -1", "a closed peer answers SendLine with -1", "still running"], lines


def main():
    basalt = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        http_page(basalt, tmp)
        lines_then_close(basalt, tmp)
        flood_closed_peer(basalt, tmp)
    print("ok")


if __name__ == "__main__":
    main()
