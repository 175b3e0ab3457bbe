#!/usr/bin/env python3
"""Time Basalt against Lua 5.4 and Python 3 on the same small programs.

Every benchmark NAME is a triple bench/NAME.bas (Basalt assembler source),
bench/NAME.lua and bench/NAME.py doing the same work, the Lua and Python
versions written the way a good programmer of that language writes them
(locals, local functions, table.concat / str.join). Optional companions
bench/NAME.globals.lua and bench/NAME.globals.py are literal translations on
global variables; they get columns of their own when present.

The .bas file is assembled once with `basalt asm`. Then the programs run in
rounds: each round runs every language once, in a rotating order, so that a
noisy machine slows all of them alike. The table shows the median time of each
language, the median of the per-round ratios (Basalt / other) and the peak
resident memory of Basalt, Lua and Python (one more run each under
/usr/bin/time). Every program must print the same last line (a
checksum line); a difference is flagged and makes the exit status 1.

    bench/run [--runs N] [--basalt PATH] [--markdown] [NAME ...]

Benchmarks named in INLINE pass their Lua and Python source on the command
line (`lua5.4 -e`, `python3 -c`) instead of as a file: they measure start-up.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "bench")
TIME = "/usr/bin/time"

# Start-up benchmarks: their programs are so short that the source goes on the
# command line, and they get more rounds.
INLINE = {"hello"}
INLINE_ROUNDS = 4

# (column, file suffix, required)
LANGUAGES = [
    ("lua", ".lua", True),
    ("python", ".py", True),
    ("lua-g", ".globals.lua", False),
    ("py-g", ".globals.py", False),
]


def find_benchmarks():
    names = []
    for entry in sorted(os.listdir(BENCH)):
        name, ext = os.path.splitext(entry)
        if ext != ".bas":
            continue
        if all(os.path.isfile(os.path.join(BENCH, name + suffix))
               for _, suffix, required in LANGUAGES if required):
            names.append(name)
    return names


def last_line(text):
    lines = [l.rstrip("\r") for l in text.splitlines() if l.strip()]
    return lines[-1] if lines else ""


def run_timed(cmd):
    """One run: (seconds, last line of stdout, error)."""
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        lines = proc.stderr.decode("utf-8", "replace").strip().splitlines()
        return None, None, "exit %d%s" % (proc.returncode, (": " + lines[-1]) if lines else "")
    return elapsed, last_line(proc.stdout.decode("utf-8", "replace")), None


def peak_memory(cmd):
    """Peak resident memory of one run in MB, measured by /usr/bin/time.

    A child forked from this Python process would report Python's own size as
    its peak (the kernel keeps the larger figure across exec), so the run is
    forked from the small `time` program instead; None when it is missing.
    """
    if not os.access(TIME, os.X_OK):
        return None
    fd, report = tempfile.mkstemp(prefix="bench-")
    os.close(fd)
    try:
        subprocess.run([TIME, "-f", "%M", "-o", report] + cmd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as f:
            return int(f.read().split()[-1]) / 1024.0
    except (OSError, ValueError, IndexError):
        return None
    finally:
        os.unlink(report)


def commands(name, payload, basalt, lua, python):
    cmds = {"basalt": [basalt, "run", payload]}
    for column, suffix, _ in LANGUAGES:
        path = os.path.join(BENCH, name + suffix)
        if not os.path.isfile(path):
            continue
        interpreter = lua if suffix.endswith(".lua") else python
        if name in INLINE:
            with open(path) as f:
                source = "\n".join(l for l in f.read().splitlines() if not l.lstrip().startswith(("--", "#")))
            cmds[column] = [interpreter, "-e" if interpreter == lua else "-c", source]
        else:
            cmds[column] = [interpreter, path]
    return cmds


def measure(cmds, rounds):
    """Runs every command once per round in rotating order.

    Returns {column: {"times": [...], "memory": [...], "line": str, "error": str|None}}.
    """
    columns = list(cmds)
    results = {c: {"times": [], "memory": [], "line": None, "error": None} for c in columns}
    for r in range(rounds):
        order = columns[r % len(columns):] + columns[:r % len(columns)]
        for column in order:
            res = results[column]
            if res["error"]:
                continue
            seconds, line, error = run_timed(cmds[column])
            if error:
                res["error"] = error
                continue
            if res["line"] is not None and line != res["line"]:
                res["error"] = "output differs between runs"
                continue
            res["line"] = line
            res["times"].append(seconds)
    for column in columns:
        if not results[column]["error"]:
            memory = peak_memory(cmds[column])
            if memory is not None:
                results[column]["memory"].append(memory)
    return results


def main():
    ap = argparse.ArgumentParser(description="Basalt / Lua / Python benchmarks")
    ap.add_argument("names", nargs="*", help="benchmarks to run (default: all)")
    ap.add_argument("--runs", type=int, default=5, help="paired rounds per benchmark, median kept (default 5)")
    ap.add_argument("--basalt", default=os.path.join(ROOT, "build", "basalt"),
                    help="basalt binary (default build/basalt)")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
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

    extra = [c for c, suffix, required in LANGUAGES if not required
             and any(os.path.isfile(os.path.join(BENCH, n + suffix)) for n in names)]
    others = ["lua", "python"] + extra
    time_cols = ["basalt"] + others
    memory_cols = ["basalt", "lua", "python"]
    headers = (["name"] + ["%s s" % c for c in time_cols] + ["b/%s" % c for c in others]
               + ["%s MB" % c for c in memory_cols] + ["check"])
    if args.markdown:
        print("| " + " | ".join(headers) + " |")
        print("|" + "|".join(["---"] + ["---:"] * (len(headers) - 2) + ["---"]) + "|")
    else:
        fmt_head = "%-10s" + " %8s" * (len(headers) - 2) + "  %s"
        print(fmt_head % tuple(headers))
        print("-" * (10 + 9 * (len(headers) - 2) + 8))
    sys.stdout.flush()

    failed = False
    for name in names:
        payload = os.path.join(outdir, name + ".bin")
        asm = subprocess.run([args.basalt, "asm", os.path.join(BENCH, name + ".bas"), "-o", payload],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, errors="replace")
        if asm.returncode != 0:
            print("%-10s assembly failed:\n%s" % (name, asm.stdout.rstrip()))
            failed = True
            continue

        rounds = args.runs * (INLINE_ROUNDS if name in INLINE else 1)
        results = measure(commands(name, payload, args.basalt, lua, python), rounds)

        errors = ["%s: %s" % (c, r["error"]) for c, r in results.items() if r["error"]]
        lines = {c: r["line"] for c, r in results.items() if not r["error"]}
        if errors:
            check = "ERROR " + "; ".join(errors)
            failed = True
        elif len(set(lines.values())) != 1:
            check = "MISMATCH " + "; ".join("%s=%r" % kv for kv in lines.items())
            failed = True
        else:
            check = "ok (%s)" % lines["basalt"]

        def cell_time(c):
            r = results.get(c)
            if not r or r["error"] or not r["times"]:
                return "-"
            return "%.3f" % statistics.median(r["times"])

        def cell_ratio(c):
            b, o = results["basalt"], results.get(c)
            if not o or b["error"] or o["error"] or not b["times"] or not o["times"]:
                return "-"
            pairs = [x / y for x, y in zip(b["times"], o["times"]) if y > 0]
            return "%.2f" % statistics.median(pairs) if pairs else "-"

        def cell_memory(c):
            r = results.get(c)
            if not r or r["error"] or not r["memory"]:
                return "-"
            return "%.1f" % max(r["memory"])

        cells = ([name] + [cell_time(c) for c in time_cols] + [cell_ratio(c) for c in others]
                 + [cell_memory(c) for c in memory_cols] + [check])
        if args.markdown:
            print("| " + " | ".join(cells) + " |")
        else:
            print(fmt_head % tuple(cells))
        sys.stdout.flush()

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
