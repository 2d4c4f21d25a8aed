#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it (in a window when a display is present,
# headless otherwise), from its title card into the main menu. Extra arguments go to the game,
# e.g. scripts/run.sh --lang zh or scripts/run.sh --scene garage
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target gunwheel
exec build/release/gunwheel "$@"
