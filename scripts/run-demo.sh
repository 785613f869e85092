#!/usr/bin/env bash
# Builds Quendrix, sets up the bundled demo help with its pictures, an animation
# and a second help file, indexes both help files and opens the demo in the viewer.
# The build directory is build/ (QUENDRIX_BUILD_DIR names another); the demo
# runs in its demo/ folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

# The demo needs no browser: that is for the tests of exported web pages.
bash scripts/install-deps.sh --no-browser

build="${QUENDRIX_BUILD_DIR:-$top/build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

# The viewer keeps its settings and looks for help files in the current
# directory, so the demo runs in a directory of its own, set up as the
# installed demo is: by its setup.sh.
work="$build/demo"
mkdir -p "$work/pictures"
cp -f demo/*.Hlp demo/setup.sh "$work"/
cp -f demo/pictures/*.GIF "$work/pictures"/
QUENBILD="$build/bin/quenbild" QUENDRIX_SETTINGS="$build/bin/quendrix-settings" sh "$work/setup.sh"

cd "$work"
exec "$build/bin/quendrix" Demo
