#!/usr/bin/env bash
# The window on a private X server without a window manager: it remembers its size and
# fullscreen between runs (in $XDG_CONFIG_HOME/gunwheel/, not in the stored settings), the
# command line overrides what it remembers, and the screenshot of each run has the size the
# window was drawn at; F11 there and back leaves it drawing at the window's size.
#
#   window_test.sh GAME
set -uo pipefail
game=$1
readonly skip=77
command -v Xvfb >/dev/null || { echo "window: SKIP: no Xvfb on this machine"; exit $skip; }
name=window
xvfb_keep=1
# shellcheck source=xvfb.sh
source "$(dirname "$0")/xvfb.sh"
fail() { echo "FAIL: $*"; exit 1; }

# Leak checking is off: Mesa and libdbus leave blocks behind (see shoot.sh).
run() {  # run NAME [options...]: a one-second windowed run writing $work/NAME.png
  local shot="$work/$1.png"; shift
  XDG_CONFIG_HOME=$work/config DISPLAY=$display SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 \
    SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    timeout 60 "$game" --seconds 1 --scene empty --store "$work/settings.db" --quiet --screenshot "$shot" "$@" \
    >/dev/null || fail "run $(basename "$shot") $*"
}
size() { od -An -j16 -N8 -tu1 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
ini=$work/config/gunwheel/window.ini

run given --width 800 --height 600
[ "$(size "$work/given.png")" = 800x600 ] || fail "--width 800 --height 600 drew $(size "$work/given.png")"
grep -qx "width=800" "$ini" && grep -qx "height=600" "$ini" && grep -qx "fullscreen=0" "$ini" ||
  fail "window.ini after an 800 x 600 run: $(cat "$ini")"
run remembered
[ "$(size "$work/remembered.png")" = 800x600 ] || fail "the next run drew $(size "$work/remembered.png"), not 800x600"
run full --fullscreen
[ "$(size "$work/full.png")" = 1280x720 ] || fail "--fullscreen drew $(size "$work/full.png") on a 1280 x 720 screen"
grep -qx "width=800" "$ini" && grep -qx "fullscreen=1" "$ini" || fail "window.ini after fullscreen: $(cat "$ini")"
run fullAgain
[ "$(size "$work/fullAgain.png")" = 1280x720 ] || fail "fullscreen was not remembered: $(size "$work/fullAgain.png")"
# F11 there and back with no window manager: the game draws at the window's size again, not at
# the desktop's it had while fullscreen (the screenshot has the size of what was drawn last).
if command -v xdotool >/dev/null; then
  printf 'width=800\nheight=600\nfullscreen=0\n' >"$ini"
  XDG_CONFIG_HOME=$work/config DISPLAY=$display SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 \
    SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    timeout 60 "$game" --seconds 6 --scene empty --store "$work/settings.db" --quiet \
    --screenshot "$work/toggled.png" >/dev/null &
  pid=$!
  win=
  for _ in $(seq 1 100); do
    win=$(DISPLAY=$display xdotool search --name '^Gunwheel$' 2>/dev/null | tail -1)
    [ -n "$win" ] && break
    sleep 0.05
  done
  [ -n "$win" ] || fail "no game window to toggle"
  sleep 0.5
  DISPLAY=$display xdotool windowfocus --sync "$win" key F11
  sleep 0.7
  DISPLAY=$display xdotool key F11
  wait $pid || fail "the toggling run"
  [ "$(size "$work/toggled.png")" = 800x600 ] ||
    fail "after F11 twice the game drew $(size "$work/toggled.png"), not its 800x600 window"
else
  echo "window: no xdotool, the fullscreen toggle is not tried"
fi
# A damaged file is ignored, not fatal.
printf 'width=banana\nheight=-5\n\0\0garbage\n' >"$ini"
run damaged
[ "$(size "$work/damaged.png")" = 1280x720 ] || fail "a damaged window.ini: drew $(size "$work/damaged.png")"
echo "window test passed"
