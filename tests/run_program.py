#!/usr/bin/env python3
"""Runs one test program written in the assembler language and checks it.

The program carries its expectations in comments:
  # expect: TEXT        one line of standard output (CR LF and LF both end a line)
  # expect-raw: "..."   the exact bytes of standard output (Python string escapes)
  # exit: N             the exit code (default 0)
  # error: TEXT         text that standard error must contain
  # args: A B C         arguments given to the program
  # rawfile: HEX        run these bytes as the program file instead of assembling
  # no-roundtrip        skip the check that the listing re-assembles identically
  # any-stdout          standard output is not checked (a console program
                        whose screen is checked instead)
  # options: --X ...    options of `basalt run` before the program file
  # keys: KEYS          scripted console keys (BASALT_KEYS)
  # screen: TEXT        one row of the final console screen, from the top; rows
                        after the last one given must be blank
  # screen-re: REGEX    one row of the screen that matches the expression
  # attribute: R C HEX  the attribute of the screen cell at row R, column C
  # env: NAME=VALUE     an environment variable for the run ({work} is replaced
                        by the working directory)
  # file: PATH "..."    after the run, the file PATH (relative to the working
                        directory) holds exactly these bytes (Python escapes)
  # absent: PATH        after the run, PATH does not exist
  # stdin: "..."        bytes given on standard input (Python string escapes)
  # setup: COMMAND      a shell command run first in the working directory
                        (repeatable), to make fixtures
  # check: COMMAND      after the run, a shell command run in the working
                        directory; it must exit 0
  # no-stderr           standard error stays empty
  # open-files: N       the run may hold at most N file descriptors
In args, env and check, {work} is the working directory, {here} the directory
of the program's source and {tests} the tests directory.
Every assembled program is also listed with disasm, and the listing must
assemble back to the identical bytes. The program runs in an empty working
directory of its own.
"""
import ast
import os
import re
import resource
import subprocess
import sys
import tempfile


def main():
    basalt, source = sys.argv[1], sys.argv[2]
    expect_lines, expect_raw, exit_code, errors, args = [], None, 0, [], []
    rawfile, roundtrip = None, True
    options, keys, screen, attributes, any_stdout = [], None, None, [], False
    env, files, absent = {}, [], []
    stdin, setup = b"", []
    checks, no_stderr = [], False
    open_files = None
    with open(source, encoding="utf-8") as f:
        for line in f:
            text = line.strip()
            if not text.startswith("#"):
                continue
            body = text[1:].strip()
            key, _, value = body.partition(":")
            key = key.strip()
            value = value[1:] if value.startswith(" ") else value
            if key == "expect":
                expect_lines.append(value.rstrip("\n"))
            elif key == "expect-raw":
                expect_raw = ast.literal_eval(value.strip()).encode("latin-1")
            elif key == "exit":
                exit_code = int(value)
            elif key == "error":
                errors.append(value.strip())
            elif key == "args":
                args = value.split()
            elif key == "rawfile":
                rawfile = bytes.fromhex("".join(value.split()))
            elif key == "env":
                name, _, val = value.partition("=")
                env[name.strip()] = val
            elif key == "file":
                path, _, contents = value.strip().partition(" ")
                files.append((path, ast.literal_eval(contents.strip()).encode("latin-1")))
            elif key == "absent":
                absent.append(value.strip())
            elif key == "stdin":
                stdin = ast.literal_eval(value.strip()).encode("latin-1")
            elif key == "setup":
                setup.append(value)
            elif key == "check":
                checks.append(value.strip())
            elif body == "no-roundtrip":
                roundtrip = False
            elif body == "any-stdout":
                any_stdout = True
            elif key == "options":
                options = value.split()
            elif key == "keys":
                keys = value.rstrip("\n")
            elif key == "screen":
                screen = (screen or []) + [(False, value.rstrip("\n"))]
            elif key == "screen-re":
                screen = (screen or []) + [(True, value.rstrip("\n"))]
            elif key == "attribute":
                row, col, attr = value.split()
                attributes.append((int(row), int(col), int(attr, 16)))
            elif body == "no-stderr":
                no_stderr = True
            elif key == "open-files":
                open_files = int(value)

    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        program = os.path.join(tmp, "program.bin")
        if rawfile is not None:
            with open(program, "wb") as f:
                f.write(rawfile)
        else:
            r = subprocess.run([basalt, "asm", source, "-o", program], capture_output=True)
            if r.returncode != 0:
                print("assembly failed:\n" + r.stderr.decode(errors="replace"))
                return 1
            if roundtrip:
                failures += check_roundtrip(basalt, program, tmp)

        work = os.path.join(tmp, "work")
        os.mkdir(work)
        places = {"work": work, "here": os.path.dirname(os.path.abspath(source)),
                  "tests": os.path.dirname(os.path.abspath(__file__))}

        def fill(text):
            for name, place in places.items():
                text = text.replace("{" + name + "}", place)
            return text

        run_env = dict(os.environ)
        run_env.pop("BASALT_KEYS", None)
        run_env.pop("BASALT_SCREEN_DUMP", None)
        dump = os.path.join(tmp, "screen.txt")
        if keys is not None:
            run_env["BASALT_KEYS"] = keys
        if screen is not None or attributes:
            run_env["BASALT_SCREEN_DUMP"] = dump
        for name, val in env.items():
            run_env[name] = fill(val)
        args = [fill(a) for a in args]
        for command in setup:
            subprocess.run(fill(command), shell=True, cwd=work, env=run_env, check=True)
        def limit_files():
            if open_files is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
        r = subprocess.run([basalt, "run"] + options + [program] + args, capture_output=True, timeout=120,
                           cwd=work, env=run_env, input=stdin, preexec_fn=limit_files)
        out, err = r.stdout, r.stderr.decode(errors="replace")
        if r.returncode != exit_code:
            failures.append(f"exit code {r.returncode}, expected {exit_code}")
        if any_stdout:
            pass
        elif expect_raw is not None:
            if out != expect_raw:
                failures.append(f"stdout {out!r}, expected {expect_raw!r}")
        else:
            got = out.decode("latin-1").replace("\r\n", "\n")
            want = "".join(line + "\n" for line in expect_lines)
            if got != want:
                failures.append("stdout differs:\n--- got\n" + got + "--- expected\n" + want + "---")
        for text in errors:
            if text not in err:
                failures.append(f"stderr lacks {text!r}")
        if screen is not None or attributes:
            failures += check_screen(dump, screen or [], attributes)
        if no_stderr and err:
            failures.append("stderr is not empty")
        for check in checks:
            c = subprocess.run(fill(check), shell=True, cwd=work, capture_output=True, text=True)
            if c.returncode != 0:
                failures.append(f"check failed: {check}\n{c.stdout}{c.stderr}")
        for path, contents in files:
            full = os.path.join(work, path)
            if not os.path.exists(full):
                failures.append(f"file {path} was not written")
                continue
            with open(full, "rb") as f:
                got_file = f.read()
            if got_file != contents:
                failures.append(f"file {path} holds {got_file!r}, expected {contents!r}")
        for path in absent:
            if os.path.lexists(os.path.join(work, path)):
                failures.append(f"{path} exists but should not")
        if failures:
            print("\n".join(failures))
            print("stderr was:\n" + err)
            return 1
    return 0


def check_screen(dump, rows, attributes):
    """Compares the screen dump (25 text rows, an empty line, 25 rows of
    attributes) with the expected rows and cell attributes."""
    try:
        with open(dump, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        return [f"no screen dump: {e}"]
    text, attrs = lines[:25], lines[26:51]
    failures = []
    want = rows + [(False, "")] * (25 - len(rows))
    if not all(re.fullmatch(w, t) if is_re else w == t for (is_re, w), t in zip(want, text)):
        failures.append("screen differs:\n--- got\n" + "\n".join(text).rstrip("\n") +
                        "\n--- expected\n" + "\n".join(w for _, w in want).rstrip("\n") + "\n---")
    for row, col, attr in attributes:
        got = int(attrs[row - 1].split()[col - 1], 16)
        if got != attr:
            failures.append(f"attribute at row {row}, column {col} is {got:02X}, expected {attr:02X}")
    return failures


def check_roundtrip(basalt, program, tmp):
    listing = os.path.join(tmp, "listing.bas")
    again = os.path.join(tmp, "again.bin")
    r = subprocess.run([basalt, "disasm", program], capture_output=True)
    if r.returncode != 0:
        return ["disasm failed: " + r.stderr.decode(errors="replace")]
    with open(listing, "wb") as f:
        f.write(r.stdout)
    r = subprocess.run([basalt, "asm", listing, "-o", again], capture_output=True)
    if r.returncode != 0:
        return ["listing does not assemble: " + r.stderr.decode(errors="replace")]
    with open(program, "rb") as a, open(again, "rb") as b:
        if a.read() != b.read():
            return ["listing re-assembles to different bytes"]
    return []


if __name__ == "__main__":
    sys.exit(main())
