#!/usr/bin/env bash
# Replays every input that ever failed (fuzz/regressions: the first byte picks the loader as in
# DataFuzzer.cpp, the name says what the input did before its fix), then fuzzes the data loaders for
# SECONDS (default 60) from the seeds and the corpus grown by earlier runs in this build tree.
# Fails on any crash, timeout or sanitizer report; a new finding is left in the build tree's
# fuzz/findings/ for copying into fuzz/regressions once it is fixed.
# Usage: fuzz/run.sh [SECONDS] [extra libFuzzer options...] (after cmake --build --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
out=build/fuzz/fuzz
bin="$out/fuzz_data"
mkdir -p "$out/corpus" "$out/findings"
export GW_ASSETS="$PWD/assets" SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen
export UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1

shopt -s nullglob
regressions=(fuzz/regressions/*)
if [ ${#regressions[@]} -gt 0 ]; then
  echo "fuzz: replaying ${#regressions[@]} regression inputs"
  "$bin" -timeout=10 "${regressions[@]}" >"$out/regressions.log" 2>&1 || { tail -40 "$out/regressions.log"; exit 1; }
fi
echo "fuzz: ${seconds} s on the data loaders"
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$out/data.dict" -artifact_prefix="$out/findings/" "$@" "$out/corpus" "$out/seeds" \
  >"$out/fuzz.log" 2>&1 || { tail -60 "$out/fuzz.log"; exit 1; }
grep -E "^stat::|cov:" "$out/fuzz.log" | tail -8
