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
out=$("$bin" --headless --scene ../scenes/empty --store "$tmp/s.db" 2>&1) && fail "a path accepted as a scene"
echo "$out" | grep -q 'unknown scene' || fail "path as scene message: $out"

a=$("$bin" --headless --seconds 5 --seed 7 --scene empty --store "$tmp/a.db" --lang zh_CN) || fail "run a"
echo "$a" | grep -q "^frames=300 physics_steps=250 entities=1 scene=empty errors=0$" || fail "summary: $a"

# A played session: the autopilot starts, drives, pauses and continues; one seed, one result.
a=$("$bin" --headless --autopilot --seconds 30 --seed 3 --scene arena --store "$tmp/c.db" 2>/dev/null) || fail "session a"
b=$("$bin" --headless --autopilot --seconds 30 --seed 3 --scene arena --store "$tmp/d.db" 2>/dev/null) || fail "session b"
[ "$a" = "$b" ] || fail "same seed, different sessions: '$a' vs '$b'"
echo "$a" | grep -q "paused_once=1" || fail "the autopilot did not pause and continue: $a"
echo "$a" | grep -q " errors=0$" || fail "the session logged error lines: $a"
dist=$(echo "$a" | sed -n 's/.*distance=\([0-9.]*\)m.*/\1/p')
awk -v d="$dist" 'BEGIN { exit !(d > 100) }' || fail "the autopilot barely drove: $a"
echo "ok: $a"
