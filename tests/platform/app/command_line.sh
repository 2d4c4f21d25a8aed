#!/usr/bin/env bash
# gunwheel's command line: help, version, bad arguments, unknown scenes, and a headless run
# that prints the same summary line twice for one seed.
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

help=$("$bin" --help) || fail "--help exit code"
for want in --headless --verbose --quiet GW_ASSETS GW_LOG XDG_DATA_HOME XDG_CONFIG_HOME "Controls:" "Exit codes:"; do
  echo "$help" | grep -q -- "$want" || fail "--help does not name $want"
done
"$bin" --version | grep -q "^gunwheel " || fail "--version"

# Usage errors: exit code 2 and one short line naming the option.
usage() {  # usage "expected text" args...
  local want="$1"; shift
  local out rc
  out=$("$bin" --headless --store "$tmp/u.db" "$@" 2>&1); rc=$?
  [ $rc -eq 2 ] || fail "$* exited $rc, not 2: $out"
  echo "$out" | grep -q -- "$want" || fail "$*: message lacks '$want': $out"
  [ ${#out} -lt 200 ] || fail "$*: message too long (${#out} characters)"
}
usage "--seconds: expected a number of seconds above 0" --seconds abc
usage "--seconds: expected a number of seconds above 0" --seconds nan
usage "--seconds: expected a number of seconds above 0" --seconds inf
usage "--seconds: expected a number of seconds above 0" --seconds -3
usage "--seconds: expected a number of seconds above 0" --seconds 0
usage "--seconds: at most 1e9 seconds" --seconds 1e12
usage "--lang: expected a locale code" --lang 'garbage!'
usage "--lang: expected a locale code" --lang ""
usage "--lang: expected a locale code" --lang "$(head -c 100000 /dev/zero | tr '\0' a)"
usage "--seed: expected a whole number" --seed -1
usage "--seed: expected a whole number" --seed 18446744073709551616
usage "--seed: expected a whole number" --seed 7x
out=$("$bin" --headless --seconds 1 --scene empty --store "" 2>&1); rc=$?
[ $rc -eq 2 ] && echo "$out" | grep -q -- "--store: expected the path" || fail "--store \"\" (exit $rc): $out"
usage "--screenshot: the file name must end in .png" --screenshot "$tmp/x.jpg"
usage "not expected: --no-such-flag" --no-such-flag
usage "--verbose excludes --quiet" --verbose --quiet
out=$(GW_LOG=loud "$bin" --headless --seconds 1 --scene empty --store "$tmp/u.db" 2>&1) && fail "GW_LOG=loud accepted"
echo "$out" | grep -q "GW_LOG must be error, warn, info or debug" || fail "GW_LOG message: $out"
out=$(GW_ASSETS="$tmp/no-such-folder" "$bin" --headless --seconds 1 --store "$tmp/u.db" 2>&1); rc=$?
[ $rc -eq 2 ] || fail "a missing GW_ASSETS exited $rc"
echo "$out" | grep -q "assets folder $tmp/no-such-folder does not exist" || fail "GW_ASSETS message: $out"

# Locale-like codes are taken.
"$bin" --headless --seconds 0.1 --scene empty --store "$tmp/u.db" --seed 18446744073709551615 >/dev/null || fail "the largest seed refused"
for code in en zh_CN pt-BR de_DE.UTF-8 sr_RS@latin C C.UTF-8; do
  "$bin" --headless --seconds 0.1 --scene empty --store "$tmp/u.db" --lang "$code" >/dev/null || fail "--lang $code refused"
done

# Long runs count their frames in 64 bits: 4e7 s is 2.4e9 frames, which once wrapped to none.
out=$(timeout 2 "$bin" --headless --seconds 4e7 --scene empty --store "$tmp/u.db" 2>&1); rc=$?
[ $rc -eq 124 ] || fail "--seconds 4e7 ended at once (exit $rc): $out"

# A store that cannot be used: one line that says so, and the game still runs.
mkdir "$tmp/folder.db"
out=$("$bin" --headless --seconds 1 --scene empty --store "$tmp/folder.db" 2>&1 >/dev/null) || fail "a folder as store stopped the game"
[ "$(echo "$out" | wc -l)" -eq 1 ] || fail "a folder as store: not one line: $out"
echo "$out" | grep -q "is a folder, not a settings file; settings are kept in memory" || fail "folder store message: $out"
[ -d "$tmp/folder.db" ] && [ -z "$(ls -A "$tmp/folder.db")" ] || fail "the folder given as store was touched"
out=$("$bin" --headless --seconds 1 --scene empty --store /proc/self/gw-settings.db 2>&1 >/dev/null) || fail "a /proc store stopped the game"
echo "$out" | grep -q "cannot be opened" || fail "/proc store message: $out"
echo "$out" | grep -qi "damaged\|moved" && fail "an unopenable store was called damaged: $out"

# Log levels: the screenshot is announced once at the default level, not at all with --quiet.
# Drawing loads Mesa's driver, which leaves blocks behind at exit that are not ours to free: leak
# checking is off for these runs in the sanitizer build (the game's own leaks are checked above).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
out=$("$bin" --headless --seconds 0.5 --scene empty --store "$tmp/u.db" --screenshot "$tmp/s.png" 2>&1 >/dev/null) || fail "screenshot run"
[ "$(echo "$out" | grep -c "$tmp/s.png")" -eq 1 ] || fail "the screenshot is not announced exactly once: $out"
out=$("$bin" --headless --seconds 0.5 --scene empty --store "$tmp/u.db" --screenshot "$tmp/s.png" --quiet 2>&1 >/dev/null)
[ -z "$out" ] || fail "--quiet still printed: $out"
out=$(GW_LOG=warn "$bin" --headless --seconds 0.5 --scene empty --store "$tmp/u.db" --screenshot "$tmp/s.png" 2>&1 >/dev/null)
[ -z "$out" ] || fail "GW_LOG=warn still printed info lines: $out"
out=$("$bin" --headless --scene no_such_scene --store "$tmp/s.db" 2>&1) && fail "unknown scene accepted"
echo "$out" | grep -q 'unknown scene "no_such_scene"' || fail "unknown scene message: $out"
out=$("$bin" --headless --scene ../scenes/empty --store "$tmp/s.db" 2>&1) && fail "a path accepted as a scene"
echo "$out" | grep -q 'unknown scene' || fail "path as scene message: $out"

a=$("$bin" --headless --seconds 5 --seed 7 --scene empty --store "$tmp/a.db" --lang zh_CN) || fail "run a"
echo "$a" | grep -q "^frames=300 physics_steps=250 entities=1 scene=empty errors=0$" || fail "summary: $a"

# Displays. SDL left to itself falls back to its offscreen driver when DISPLAY does not answer,
# and the game played unseen for ever: it names the display and stops, quickly, instead.
start=$(date +%s%N)
out=$(env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:77 XDG_CONFIG_HOME="$tmp/config" \
  timeout 10 "$bin" --seconds 30 --scene empty --store "$tmp/u.db" 2>&1); rc=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
[ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "an unreachable DISPLAY exited $rc: $out"
[ $took_ms -lt 2000 ] || fail "an unreachable DISPLAY took $took_ms ms to give up"
echo "$out" | grep -q "no window could be opened on the display :77 (DISPLAY)" || fail "unreachable DISPLAY message: $out"
echo "$out" | grep -q "frames=" && fail "an unreachable DISPLAY still played: $out"
# --headless needs no display, reachable or not.
env -u SDL_VIDEODRIVER DISPLAY=:77 "$bin" --headless --seconds 0.5 --scene empty --store "$tmp/u.db" >/dev/null 2>&1 ||
  fail "--headless with an unreachable DISPLAY"
# No display at all: one line that says what runs, for how long, and how to get a window.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --seconds 2 --scene empty --store "$tmp/u.db" 2>&1 >/dev/null) ||
  fail "no display: the headless run failed"
[ "$(echo "$out" | wc -l)" -eq 1 ] || fail "no display: not one line: $out"
echo "$out" | grep -q "playing scene empty without a window for 2 s of game time; set DISPLAY" ||
  fail "no display message: $out"

# A played session: the autopilot starts, drives, pauses and continues; one seed, one result.
a=$("$bin" --headless --autopilot --seconds 30 --seed 3 --scene arena --store "$tmp/c.db" 2>/dev/null) || fail "session a"
b=$("$bin" --headless --autopilot --seconds 30 --seed 3 --scene arena --store "$tmp/d.db" 2>/dev/null) || fail "session b"
[ "$a" = "$b" ] || fail "same seed, different sessions: '$a' vs '$b'"
echo "$a" | grep -q "paused_once=1" || fail "the autopilot did not pause and continue: $a"
echo "$a" | grep -q " errors=0$" || fail "the session logged error lines: $a"
dist=$(echo "$a" | sed -n 's/.*distance=\([0-9.]*\)m.*/\1/p')
awk -v d="$dist" 'BEGIN { exit !(d > 100) }' || fail "the autopilot barely drove: $a"
echo "ok: $a"
