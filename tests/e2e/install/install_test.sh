#!/usr/bin/env bash
# Installs the game into a temporary prefix, runs the installed binary headless from another
# working directory on a scene that exists only in the installed data (so the build and source
# trees cannot stand in for it), and validates the desktop integration files.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/gunwheel \
         share/applications/io.github.gunwheel.Gunwheel.desktop \
         share/metainfo/io.github.gunwheel.Gunwheel.metainfo.xml \
         share/icons/hicolor/256x256/apps/io.github.gunwheel.Gunwheel.png \
         share/icons/hicolor/scalable/apps/io.github.gunwheel.Gunwheel.svg \
         share/man/man6/gunwheel.6 \
         share/gunwheel/assets/scenes/build.json \
         share/gunwheel/assets/audio/ui_click.wav; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

# The marker scene lives only in the installed copy.
cp "$prefix/share/gunwheel/assets/scenes/empty.json" "$prefix/share/gunwheel/assets/scenes/installcheck.json"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
out=$(env -u GW_ASSETS -u GW_BUILD_ASSETS XDG_DATA_HOME="$work/data" \
  "$prefix/bin/gunwheel" --headless --seconds 5 --scene installcheck 2>&1)
echo "$out"
grep -q "frames=300" <<<"$out" || { echo "the installed game did not run 5 s headless"; exit 1; }
grep -q "scene=installcheck" <<<"$out" || { echo "the installed game did not read its installed data"; exit 1; }

desktop-file-validate "$prefix/share/applications/io.github.gunwheel.Gunwheel.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.gunwheel.Gunwheel.metainfo.xml"
echo "install test passed"
