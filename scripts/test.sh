#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (labels: platform, game, e2e),
# then builds and runs them again under AddressSanitizer + UndefinedBehaviorSanitizer, and
# fuzzes the data loaders for 60 s (clang, libFuzzer) after replaying every input that ever failed.
# Arguments go to both ctest runs (e.g. -L platform).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release "$@"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize "$@"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
fuzz/run.sh 60
