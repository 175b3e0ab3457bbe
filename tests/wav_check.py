#!/usr/bin/env python3
"""Checks a captured WAV file with sox.

Usage: wav_check.py FILE CHECK...
  length MIN MAX              the file lasts MIN to MAX seconds
  sound START LENGTH          something plays in that stretch (RMS above 0.01)
  silence START LENGTH        nothing plays in that stretch (RMS below 0.001)
  freq START LENGTH MIN MAX   the strongest frequency of the stretch lies in [MIN, MAX] Hz
Every check is made on the first channel; each failure is printed and the exit
status is 1 when any failed.
"""
import subprocess
import sys


def sox_stat(path, start, length, extra=()):
    command = ["sox", path, "-n", "remix", "1", "trim", str(start), str(length), "stat", *extra]
    r = subprocess.run(command, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit("sox failed: " + r.stderr)
    return r.stderr


def stat_value(text, name):
    for line in text.splitlines():
        key, _, value = line.partition(":")
        if key.strip() == name:
            return float(value.split()[0])
    raise SystemExit(f"sox stat gives no {name!r}:\n{text}")


def duration(path):
    r = subprocess.run(["soxi", "-D", path], capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit("soxi failed: " + r.stderr)
    return float(r.stdout)


def strongest_frequency(path, start, length):
    # stat -freq prints one "frequency power" line per bin of each window.
    power = {}
    for line in sox_stat(path, start, length, ["-freq"]).splitlines():
        parts = line.split()
        if len(parts) != 2:
            continue
        try:
            frequency, value = float(parts[0]), float(parts[1])
        except ValueError:
            continue
        power[frequency] = power.get(frequency, 0.0) + value
    if not power:
        raise SystemExit("sox stat -freq gave no spectrum")
    return max(power, key=power.get)


def main():
    path, words = sys.argv[1], sys.argv[2:]
    failures = []
    i = 0
    while i < len(words):
        check = words[i]
        if check == "length":
            low, high = float(words[i + 1]), float(words[i + 2])
            got = duration(path)
            if not low <= got <= high:
                failures.append(f"length {got:.3f} s, expected {low} to {high}")
            i += 3
        elif check in ("sound", "silence"):
            start, length = float(words[i + 1]), float(words[i + 2])
            rms = stat_value(sox_stat(path, start, length), "RMS     amplitude")
            if check == "sound" and rms < 0.01:
                failures.append(f"silence at {start} s for {length} s, expected sound")
            if check == "silence" and rms > 0.001:
                failures.append(f"sound (RMS {rms:.4f}) at {start} s for {length} s, expected silence")
            i += 3
        elif check == "freq":
            start, length = float(words[i + 1]), float(words[i + 2])
            low, high = float(words[i + 3]), float(words[i + 4])
            got = strongest_frequency(path, start, length)
            if not low <= got <= high:
                failures.append(f"strongest frequency at {start} s is {got:.1f} Hz, expected {low} to {high}")
            i += 5
        else:
            raise SystemExit(f"unknown check {check!r}")
    for failure in failures:
        print(path + ": " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
