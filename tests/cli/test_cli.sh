#!/usr/bin/env bash
# The command line: tool commands, binding, program arguments, traces and
# usage errors. Usage: test_cli.sh BASALT SOURCE_DIR
set -u
basalt=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_exit() { # expected, then the command
    local expected=$1; shift
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" -eq "$expected" ] || fail "'$*' exited $got, expected $expected: $(cat "$work/err")"
}

expect_exit 0 "$basalt" --version
grep -q '^basalt ' "$work/out" || fail "--version prints no version"
expect_exit 0 "$basalt" --help
grep -q 'BASALT_TRACE' "$work/out" || fail "--help does not list the settings"
expect_exit 2 "$basalt"
expect_exit 2 "$basalt" frobnicate-option --x
expect_exit 2 "$basalt" run "$work/missing.bin"
grep -q 'cannot open' "$work/err" || fail "a missing program file is not named"
expect_exit 2 "$basalt" run "$basalt"
grep -q 'carries no program' "$work/err" || fail "the plain runtime is taken for a program"

# Assemble the demo; its listing assembles back to the identical bytes.
expect_exit 0 "$basalt" asm "$source_dir/examples/hello.bas" -o "$work/hello.bin"
expect_exit 0 "$basalt" disasm "$work/hello.bin"
cp "$work/out" "$work/listing.bas"
expect_exit 0 "$basalt" asm "$work/listing.bas" -o "$work/again.bin"
cmp -s "$work/hello.bin" "$work/again.bin" || fail "disasm of the demo does not re-assemble identically"

# run, the short form and a bound executable give the same output.
expect_exit 0 "$basalt" run "$work/hello.bin"
cp "$work/out" "$work/run.out"
expect_exit 0 "$basalt" "$work/hello.bin"
cmp -s "$work/out" "$work/run.out" || fail "'basalt FILE' differs from 'basalt run FILE'"
expect_exit 0 "$basalt" bind "$work/hello.bin" -o "$work/hello"
[ -x "$work/hello" ] || fail "bind wrote no executable"
expect_exit 0 "$work/hello"
cmp -s "$work/out" "$work/run.out" || fail "the bound executable's output differs"
expect_exit 0 "$basalt" disasm "$work/hello"
expect_exit 2 "$basalt" bind "$work/hello.bin"

# A Windows executable that carries a payload runs like any program file.
python3 - "$work/hello.bin" "$work/program.exe" <<'PY'
import struct, sys
payload_file = open(sys.argv[1], 'rb').read()
dos = bytearray(64); dos[0:2] = b'MZ'; struct.pack_into('<I', dos, 0x3C, 64)
pe = bytearray(24 + 96); pe[0:4] = b'PE\0\0'; struct.pack_into('<H', pe, 24 + 68, 3)
open(sys.argv[2], 'wb').write(bytes(dos) + bytes(pe) + bytes(200) + payload_file)
PY
expect_exit 0 "$basalt" run "$work/program.exe"
cmp -s "$work/out" "$work/run.out" || fail "a payload carried by a Windows executable does not run"

# A bound program owns all of its arguments, options included.
expect_exit 0 "$basalt" asm "$source_dir/tests/cli/args.bas" -o "$work/args.bin"
expect_exit 0 "$basalt" run "$work/args.bin" one two
[ "$(tr -d '\r' <"$work/out")" = "$(printf '2\none\ntwo')" ] || fail "run passes wrong arguments: $(cat "$work/out")"
expect_exit 0 "$basalt" bind "$work/args.bin" -o "$work/args"
expect_exit 0 "$work/args" --help -x
[ "$(tr -d '\r' <"$work/out")" = "$(printf '2\n--help\n-x')" ] || fail "bound program gets wrong arguments: $(cat "$work/out")"

# The trace lists each executed statement with its position.
BASALT_TRACE=1 "$basalt" run "$work/args.bin" >/dev/null 2>"$work/err"
grep -q 'print ArgCount()' "$work/err" || fail "BASALT_TRACE shows no statements: $(head -3 "$work/err")"
"$basalt" run --trace "$work/args.bin" >/dev/null 2>"$work/err"
grep -q '^\[0*5\] print' "$work/err" || fail "--trace shows no positions: $(head -3 "$work/err")"

# Assembly errors name the file, the line and what was expected.
printf '    print 1\n    let = 5\n' >"$work/bad.bas"
expect_exit 2 "$basalt" asm "$work/bad.bas" -o "$work/bad.bin"
grep -q 'bad.bas:2:' "$work/err" || fail "assembly error does not name the line: $(cat "$work/err")"

if [ "$failures" -eq 0 ]; then echo "command line: all checks passed"; fi
exit $((failures > 0))
