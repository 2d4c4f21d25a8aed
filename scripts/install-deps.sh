#!/usr/bin/env bash
# Installs the Debian 12 packages the game and its tests need, only those that are missing.
# Root uses apt-get directly; other users go through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libstb-dev libopenal-dev libbullet-dev librecast-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev libcli11-dev libvorbis-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfontconfig-dev
  fonts-wqy-microhei fonts-dejavu-core xvfb xauth xdotool libgl1-mesa-dri libegl-mesa0 sox apngasm
  desktop-file-utils appstream
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
