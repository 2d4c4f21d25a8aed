#!/usr/bin/env bash
# Takes one screenshot of the game running in a window of a private X server, then checks it.
#
#   shoot.sh SOURCE_DIR GAME CHECKER PNG MODE [game options...]
#
# MODE is what screen_check looks for ("start", "play", "explosion" or "gameover" on the session's screens; "menu",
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

name=shoot
# shellcheck source=xvfb.sh
source "$(dirname "$0")/xvfb.sh"

# The window goes to the X server: the test presets choose SDL's offscreen driver for every
# other test, so name X11 here. Mesa renders in software, sound goes nowhere.
# Leak checking is off for the game here: Mesa's driver (unloaded by then, so its stacks end in
# "<unknown module>") and libdbus, which SDL's X11 video loads, leave blocks behind at exit that
# are not ours to free. The game's own leaks are checked by the headless tests. The window's
# remembered size and place come from a folder of the test's own, not from a person's last game.
start=$(date +%s%N)
XDG_CONFIG_HOME=$work/config DISPLAY=$display SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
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
