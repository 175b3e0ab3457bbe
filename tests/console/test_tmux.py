#!/usr/bin/env python3
"""Console programs on a real terminal: each case runs a program in a tmux pane,
types keys with send-keys, reads the screen with capture-pane (with colours)
and compares the terminal's settings (stty -g) before and after the program.

    test_tmux.py BASALT CASE
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

RUNNER = r'''#!/bin/sh
# Runs the program in the pane: the terminal settings before and after, its
# process id and its exit status go to files.
d=$1; shift
# Ctrl+C is for the program; the shell only waits for it to end.
trap : INT
stty -g > "$d/before"
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$d" "$@"
echo $? > "$d/status.tmp"
stty -g > "$d/after"
mv "$d/status.tmp" "$d/status"
exec sleep 600
'''


class Pane:
    # Every pane gets a tmux server of its own: kill-server returns before the
    # old server has gone, and a new session on its socket could meet it.
    count = 0

    def __init__(self, basalt, program, work, columns=80, rows=30, env=None):
        self.work = work
        Pane.count += 1
        self.socket = "basalt-test-%d-%d" % (os.getpid(), Pane.count)
        binary = os.path.join(work, "program.bin")
        subprocess.run([basalt, "asm", os.path.join(HERE, program), "-o", binary], check=True)
        runner = os.path.join(work, "runner.sh")
        with open(runner, "w") as f:
            f.write(RUNNER)
        os.chmod(runner, 0o755)
        command = ["env"] + ["%s=%s" % kv for kv in (env or {}).items()] + [runner, work, basalt, "run", binary]
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), " ".join(map(quote, command)))

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args), check=check,
                              capture_output=True, text=True).stdout

    def capture(self, colours=False):
        return self.tmux("capture-pane", "-p", "-t", "0", *(["-e"] if colours else []))

    def wait_for(self, text, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            screen = self.capture()
            if text in screen:
                return screen
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %r; screen:\n%s" % (text, self.capture()))

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "0", *keys)

    def pid(self):
        path = os.path.join(self.work, "pid")
        self.wait_file(path)
        return int(open(path).read())

    def wait_file(self, path, timeout=10):
        end = time.time() + timeout
        while not os.path.exists(path):
            if time.time() > end:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (path, self.capture()))
            time.sleep(0.05)

    def status(self):
        path = os.path.join(self.work, "status")
        self.wait_file(path)
        return int(open(path).read())

    def settings_kept(self):
        before = open(os.path.join(self.work, "before")).read()
        after = open(os.path.join(self.work, "after")).read()
        assert before == after, "terminal settings changed:\n%s%s" % (before, after)

    def close(self):
        self.tmux("kill-server", check=False)


def quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


def case_keys(basalt, work):
    """Colours, box drawing and keys typed into a real terminal; the settings
    come back after a normal end."""
    pane = Pane(basalt, "keys_echo.bas", work)
    try:
        pane.wait_for("ready")
        coloured = pane.capture(colours=True)
        assert "\u2554\u2550\u2550\u2557 ready" in coloured, coloured
        assert "\x1b[93m" in coloured and "\x1b[44m" in coloured, repr(coloured[:300])
        # while the program runs, input is raw
        expected = []
        for key, codes in (("a", "97"), ("Up", "27 72"), ("F1", "27 59"), ("Home", "27 71"), ("NPage", "27 81"),
                           ("DC", "27 83"), ("F12", "27 88"), ("C-Left", "27 75"), ("Enter", "13"), ("BSpace", "8"),
                           ("Tab", "9"), ("Escape", "27"), ("\u00e9", "130"), ("q", "113")):
            pane.keys(key)
            expected.append("key " + codes)
            pane.wait_for("\n".join(expected) if len(expected) < 2 else expected[-1])
            time.sleep(0.05)
        assert pane.status() == 0
        screen = pane.capture()
        lines = screen.split("\n")
        assert lines[2:2 + len(expected)] == expected, screen
        assert "bye" in screen
        pane.settings_kept()
    finally:
        pane.close()


def case_error(basalt, work):
    """A run-time error: the message below the picture, the settings back."""
    pane = Pane(basalt, "fails.bas", work)
    try:
        assert pane.status() == 1
        screen = pane.capture()
        assert "about to fail" in screen and "Floating point division by zero" in screen, screen
        lines = screen.split("\n")
        assert lines.index("error: Floating point division by zero") > 2, screen
        pane.settings_kept()
    finally:
        pane.close()


def case_signals(basalt, work):
    """SIGTERM and Ctrl+C end the program with the signal's status and give
    the terminal back."""
    for how, status in (("term", 128 + signal.SIGTERM), ("interrupt", 128 + signal.SIGINT),
                        ("hangup", 128 + signal.SIGHUP)):
        sub = os.path.join(work, how)
        os.mkdir(sub)
        pane = Pane(basalt, "keys_echo.bas", sub)
        try:
            pane.wait_for("ready")
            if how == "interrupt":
                pane.keys("C-c")
            else:
                os.kill(pane.pid(), signal.SIGTERM if how == "term" else signal.SIGHUP)
            assert pane.status() == status, (how, pane.status())
            pane.settings_kept()
        finally:
            pane.close()


def case_busy(basalt, work):
    """What a program wrote reaches the terminal although it then computes
    without touching the console; SIGTERM ends it and the settings come back."""
    pane = Pane(basalt, "busy.bas", work)
    try:
        pane.wait_for("working", timeout=3)
        assert not os.path.exists(os.path.join(work, "status"))
        os.kill(pane.pid(), signal.SIGTERM)
        assert pane.status() == 128 + signal.SIGTERM
        screen = pane.capture()
        assert screen.split("\n")[4] == "    working", screen
        pane.settings_kept()
    finally:
        pane.close()


def case_line_input(basalt, work):
    """A line read while the screen is taken is echoed and edited by the
    terminal where the cursor is; raw keys work again after it."""
    pane = Pane(basalt, "line_input.bas", work)
    try:
        pane.wait_for("Name?")
        pane.keys("Bobx", "BSpace", "Enter")
        pane.wait_for("Hello, Bob!")
        pane.keys("q")
        assert pane.status() == 0
        lines = pane.capture().split("\n")
        assert lines[4] == "    Name? Bob" and lines[6] == "    Hello, Bob!", lines[:10]
        pane.settings_kept()
    finally:
        pane.close()


def case_small_terminal(basalt, work):
    """A terminal smaller than the screen shows its top-left part; at the end
    a line feed below it makes room for what comes next."""
    pane = Pane(basalt, "keys_echo.bas", work, columns=40, rows=10, env={"BASALT_KEYS": "x{wait 300}q"})
    try:
        pane.wait_for("\u2554\u2550\u2550\u2557 ready")
        assert pane.status() == 0
        screen = pane.capture()
        lines = screen.split("\n")
        assert lines[1:4] == ["key 120", "key 113", "bye"], screen
        assert all(len(line) <= 40 for line in lines), screen
        pane.settings_kept()
    finally:
        pane.close()


def case_pipe(basalt, work):
    """Keys from a pipe are decoded as keys from a terminal; with standard
    output not a terminal nothing is drawn."""
    binary = os.path.join(work, "program.bin")
    subprocess.run([basalt, "asm", os.path.join(HERE, "keys_echo.bas"), "-o", binary], check=True)
    dump = os.path.join(work, "screen.txt")
    env = dict(os.environ, BASALT_SCREEN_DUMP=dump)
    env.pop("BASALT_KEYS", None)
    r = subprocess.run([basalt, "run", binary], input=b"z\x1b[Bq", capture_output=True, env=env, timeout=30)
    assert r.returncode == 0, r
    assert b"\x1b[" not in r.stdout, r.stdout
    rows = open(dump, encoding="utf-8").read().split("\n")
    assert rows[2:6] == ["key 122", "key 27 80", "key 113", "bye"], rows[:8]


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    basalt, case = sys.argv[1], sys.argv[2]
    if not shutil.which("tmux"):
        print("tmux is not installed (scripts/bootstrap installs it)")
        return 1
    work = tempfile.mkdtemp(prefix="basalt-tmux-")
    try:
        CASES[case](basalt, work)
    except AssertionError as e:
        print("FAIL:", e)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
