#!/usr/bin/env bash
# Builds the README's clip: the autopilot fighting in the arena, drawn offscreen on the virtual
# clock (seed 1, so every build makes the same clip), one frame in twenty (3 a second), put
# together as an animated PNG with apngasm. The clip stays in artifacts/ and is not committed.
#
#   make_clip.sh GAME OUT.png
#
# Exits 77 when apngasm is not installed (scripts/install-deps.sh installs it).
set -uo pipefail
game=$1 out=$2
if ! command -v apngasm >/dev/null; then
  echo "make_clip: SKIP: no apngasm on this machine"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/gw-clip.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$out")"
rm -f "$out"
# Drawing loads Mesa's driver, which leaves blocks behind at exit that are not ours to free: leak
# checking is off for this run in the sanitizer build, as for the other drawing runs.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
"$game" --headless --autopilot --seconds 22 --seed 1 --lang en --quiet --width 426 --height 240 \
  --store "$work/store.db" --screenshot "$work/f.png" --screenshot-every 20 >"$work/run.log" 2>&1 || {
  echo "make_clip: FAIL: the game exited with $?"; cat "$work/run.log"; exit 1; }
grep -q " errors=0$" "$work/run.log" || { echo "make_clip: FAIL: the run logged errors"; cat "$work/run.log"; exit 1; }
frames=("$work"/f_*.png)
[ "${#frames[@]}" -ge 60 ] || { echo "make_clip: FAIL: only ${#frames[@]} frames"; exit 1; }
# apngasm counts up from the first file's number one by one: the frames are numbered again so.
n=0
for f in "${frames[@]}"; do
  n=$((n + 1))
  mv "$f" "$(printf '%s/clip%04d.png' "$work" "$n")"
done
apngasm "$out" "$work/clip0001.png" 1 3 -z0 >"$work/apngasm.log" 2>&1 || { cat "$work/apngasm.log"; exit 1; }
grep -q "frame $n of $n" "$work/apngasm.log" || { echo "make_clip: FAIL: apngasm did not take all $n frames"; cat "$work/apngasm.log"; exit 1; }
size=$(stat -c %s "$out")
echo "make_clip: ${#frames[@]} frames, $size bytes: $out"
# The clip is for the README: a page should not have to load more than 2 MB for it.
[ "$size" -le 2097152 ] || { echo "make_clip: FAIL: the clip is over 2 MB"; exit 1; }
