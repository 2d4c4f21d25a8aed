#!/usr/bin/env bash
# Takes one screenshot of the game running in a window of a private X server, then checks it.
#
#   shoot.sh SOURCE_DIR GAME CHECKER PNG MODE [game options...]
#
# MODE is what screen_check looks for ("start" or "play" on the session's screens; "menu",
# "garage" or "mission" on the career's, each checked against its own template). The PNG and the game's output (next
# to it, .log) stay behind for a person to look at. Exits 77 when no X server can be started.
set -uo pipefail

src=$1 game=$2 checker=$3 png=$4 mode=$5
shift 5
readonly skip=77
log=${png%.png}.log

mkdir -p "$(dirname "$png")"
# A picture left from an earlier run must not pass for this one.
rm -f "$png" "$log"

# Installs only what is missing; a no-op on a prepared machine. Without root or network it may
# fail, and the test goes on with what there is.
"$src/scripts/install-deps.sh" </dev/null || echo "shoot: install-deps.sh failed, going on"
if ! command -v Xvfb >/dev/null; then
  echo "shoot: SKIP: no Xvfb on this machine"
  exit $skip
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/gw-screens.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A cookie of our own, so that only this test's processes can talk to the server.
auth=()
if command -v xauth >/dev/null; then
  export XAUTHORITY=$work/Xauthority
  : >"$XAUTHORITY"
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  auth=(-auth "$XAUTHORITY")
fi

# A free display: several tests start servers at once, so start from a number of our own and
# move on when the server finds the display taken. -displayfd writes the number once the server
# accepts clients, which is the moment to start the game; -terminate ends the server with its
# last client, should this script be killed before its trap runs.
display=
first=$((100 + $$ % 800))
for n in $(seq "$first" $((first + 30))); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  if [ ${#auth[@]} -gt 0 ]; then
    xauth -q -f "$XAUTHORITY" add ":$n" . "$cookie" || auth=()
  fi
  : >"$work/ready"
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp -terminate "${auth[@]}" -displayfd 3 \
    3>"$work/ready" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$work/ready" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$work/ready" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=:$n
    break
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
done
if [ -z "$display" ]; then
  echo "shoot: SKIP: Xvfb would not start; its last words:"
  cat "$work/xvfb.log"
  exit $skip
fi
echo "shoot: Xvfb on display $display (pid $xvfb_pid)"

# The window goes to the X server: the test presets choose SDL's offscreen driver for every
# other test, so name X11 here. Mesa renders in software, sound goes nowhere.
# Leak checking is off for the game here: Mesa's driver (unloaded by then, so its stacks end in
# "<unknown module>") and libdbus, which SDL's X11 video loads, leave blocks behind at exit that
# are not ours to free. The game's own leaks are checked by the headless tests.
start=$(date +%s%N)
DISPLAY=$display SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  timeout 100 "$game" --store "$work/settings.db" --screenshot "$png" "$@" >"$log" 2>&1
rc=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
echo "shoot: $game $* --screenshot $png: exit $rc after $took_ms ms"
sed 's/^/  | /' "$log"

fail=0
if [ $rc -ne 0 ]; then
  echo "shoot: FAIL: the game exited with $rc"
  fail=1
fi
# The game falls back to headless rendering when it gets no window; that is not what is tested.
if grep -q "running headless" "$log"; then
  echo "shoot: FAIL: the game ran headless instead of in the X server's window"
  fail=1
fi
# The run's summary line ends with its count of error lines: a screen that looks right over a
# run that logged errors is still a failure.
if ! grep -q " errors=0$" "$log"; then
  echo "shoot: FAIL: the run logged error lines (or printed no summary)"
  fail=1
fi
if [ ! -s "$png" ]; then
  echo "shoot: FAIL: no screenshot written"
  exit 1
fi
echo "shoot: artifact $png"
case $mode in
  menu) layout=Menu ;;
  garage) layout=Garage ;;
  mission) layout=MissionLevel ;;
  *) layout=Session ;;
esac
"$checker" --layout "$src/assets/templates/$layout.json" "$mode" "$png" || fail=1
exit $fail
