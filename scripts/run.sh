#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it (in a window when a display is present,
# headless otherwise). Extra arguments go to the game, e.g. scripts/run.sh --lang zh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target gunwheel
exec build/release/gunwheel "$@"
