#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (labels: platform, game, e2e),
# then builds and runs them again under AddressSanitizer + UndefinedBehaviorSanitizer, builds
# the game the plain way (no preset, Release), and fuzzes the data loaders for 60 s (clang,
# libFuzzer) after replaying every input that ever failed.
# Arguments go to both ctest runs (e.g. -L platform).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The four builds take about 10 GiB (the sanitizer build alone 5.5). A full disk otherwise shows
# up minutes later as a linker failing to write; say so at once, counting what is already built.
need_kib=$((10 * 1024 * 1024))
free_kib=$(df -Pk . | awk 'NR == 2 { print $4 }')
built_kib=$( (du -sk build 2>/dev/null || echo 0) | awk '{ print $1 }')
if [ $((free_kib + built_kib)) -lt "$need_kib" ]; then
  echo "scripts/test.sh: the builds need about 10 GiB here; $((free_kib / 1024)) MiB free and $((built_kib / 1024)) MiB already in build/. Free some disk space first." >&2
  exit 1
fi
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release "$@"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize -LE long "$@"
# The plain command-line build a newcomer types, without presets: GCC's -O3 of Release raises
# warnings the presets' optimisation levels never see, so it is built here too, warnings as
# errors, the game only (no tests, no benchmarks).
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release -DGW_WERROR=ON -DGW_BUILD_TESTS=OFF -DGW_BUILD_BENCH=OFF >/dev/null
cmake --build build/plain --target gunwheel --parallel
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzz/run.sh 60
