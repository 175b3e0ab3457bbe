#!/usr/bin/env python3
"""Time Basalt against Lua 5.4 and Python 3 on the same small programs.

Every benchmark NAME is a triple bench/NAME.bas (Basalt assembler source),
bench/NAME.lua and bench/NAME.py doing the same work. The .bas file is
assembled once with `basalt asm`; then each program is run RUNS times and the
best wall-clock time is kept. All three must print the same last line (a
checksum line); a difference is flagged and makes the exit status 1.

    bench/run [--runs N] [--basalt PATH] [NAME ...]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "bench")


def find_benchmarks():
    names = []
    for entry in sorted(os.listdir(BENCH)):
        name, ext = os.path.splitext(entry)
        if ext != ".bas":
            continue
        if all(os.path.isfile(os.path.join(BENCH, name + e)) for e in (".lua", ".py")):
            names.append(name)
    return names


def last_line(text):
    lines = [l.rstrip("\r") for l in text.splitlines() if l.strip()]
    return lines[-1] if lines else ""


def time_command(cmd, runs):
    """Best wall-clock time over `runs` runs, and the last line of stdout.

    Returns (seconds, last_line, error); error is None when every run
    succeeded and printed the same last line.
    """
    best = None
    line = None
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, errors="replace")
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            err = proc.stderr.strip().splitlines()
            return None, None, "exit %d%s" % (proc.returncode, (": " + err[-1]) if err else "")
        this = last_line(proc.stdout)
        if line is not None and this != line:
            return None, None, "output differs between runs"
        line = this
        best = elapsed if best is None else min(best, elapsed)
    return best, line, None


def main():
    ap = argparse.ArgumentParser(description="Basalt / Lua / Python benchmarks")
    ap.add_argument("names", nargs="*", help="benchmarks to run (default: all)")
    ap.add_argument("--runs", type=int, default=3, help="runs per program, best kept (default 3)")
    ap.add_argument("--basalt", default=os.path.join(ROOT, "build", "basalt"),
                    help="basalt binary (default build/basalt)")
    args = ap.parse_args()

    lua = os.environ.get("BENCH_LUA") or shutil.which("lua5.4")
    python = os.environ.get("BENCH_PYTHON") or shutil.which("python3") or sys.executable
    if not os.access(args.basalt, os.X_OK):
        sys.exit("bench: %s not found; run `make build` first" % args.basalt)
    if not lua:
        sys.exit("bench: lua5.4 not found; run scripts/bootstrap")

    available = find_benchmarks()
    names = args.names or available
    for n in names:
        if n not in available:
            sys.exit("bench: no complete benchmark %r (need bench/%s.bas, .lua and .py)" % (n, n))
    if not names:
        sys.exit("bench: no benchmarks found in bench/")

    outdir = os.path.join(os.path.dirname(os.path.abspath(args.basalt)), "bench")
    os.makedirs(outdir, exist_ok=True)

    header = "%-12s %10s %10s %10s %10s %10s  %s" % (
        "name", "basalt s", "lua s", "python s", "b/lua", "b/python", "check")
    print(header)
    print("-" * len(header))
    sys.stdout.flush()

    failed = False
    for name in names:
        payload = os.path.join(outdir, name + ".bin")
        asm = subprocess.run([args.basalt, "asm", os.path.join(BENCH, name + ".bas"), "-o", payload],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, errors="replace")
        if asm.returncode != 0:
            print("%-12s assembly failed:\n%s" % (name, asm.stdout.rstrip()))
            failed = True
            continue

        results = {}
        for lang, cmd in (("basalt", [args.basalt, "run", payload]),
                          ("lua", [lua, os.path.join(BENCH, name + ".lua")]),
                          ("python", [python, os.path.join(BENCH, name + ".py")])):
            results[lang] = time_command(cmd, args.runs)

        errors = ["%s: %s" % (lang, r[2]) for lang, r in results.items() if r[2]]
        lines = {lang: r[1] for lang, r in results.items() if not r[2]}
        if errors:
            check = "ERROR " + "; ".join(errors)
            failed = True
        elif len(set(lines.values())) != 1:
            check = "MISMATCH " + "; ".join("%s=%r" % kv for kv in lines.items())
            failed = True
        else:
            check = "ok (%s)" % lines["basalt"]

        def secs(lang):
            t = results[lang][0]
            return "%10.3f" % t if t is not None else "%10s" % "-"

        def ratio(other):
            b, o = results["basalt"][0], results[other][0]
            return "%10.2f" % (b / o) if b is not None and o else "%10s" % "-"

        print("%-12s %s %s %s %s %s  %s" % (name, secs("basalt"), secs("lua"), secs("python"),
                                           ratio("lua"), ratio("python"), check))
        sys.stdout.flush()

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
