#!/usr/bin/env bash
# gunwheel's command line: help, version, bad arguments, unknown scenes, and a headless run
# that prints the same summary line twice for one seed.
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bin" --help | grep -q -- "--headless" || fail "--help does not list --headless"
"$bin" --version | grep -q "^gunwheel " || fail "--version"
"$bin" --headless --seconds -3 >/dev/null 2>&1 && fail "negative seconds accepted"
"$bin" --no-such-flag >/dev/null 2>&1 && fail "unknown flag accepted"
out=$("$bin" --headless --scene no_such_scene --store "$tmp/s.db" 2>&1) && fail "unknown scene accepted"
echo "$out" | grep -q 'unknown scene "no_such_scene"' || fail "unknown scene message: $out"

scene=${GW_TEST_SCENE:-empty}
a=$("$bin" --headless --seconds 5 --seed 7 --scene "$scene" --store "$tmp/a.db" --lang zh_CN) || fail "run a"
b=$("$bin" --headless --seconds 5 --seed 7 --scene "$scene" --store "$tmp/b.db" --lang zh_CN) || fail "run b"
[ "$a" = "$b" ] || fail "same seed, different summaries: '$a' vs '$b'"
echo "$a" | grep -q "frames=300 physics_steps=250" || fail "summary: $a"
echo "ok: $a"
