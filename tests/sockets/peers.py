"""Shared pieces of the socket tests: assembling a program and finding a free
loopback port."""
import os
import socket
import subprocess


def assemble(basalt, source, tmp):
    program = os.path.join(tmp, os.path.basename(source) + ".bin")
    subprocess.run([basalt, "asm", source, "-o", program], check=True)
    return program


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fd_count(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))
