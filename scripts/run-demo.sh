#!/usr/bin/env bash
# Builds Quendrix, sets up the bundled demo help with its pictures, an animation
# and a second help file, indexes both help files and opens the demo in the viewer.
# The build directory is build/ (QUENDRIX_BUILD_DIR names another); the demo
# runs in its demo/ folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

bash scripts/install-deps.sh

build="${QUENDRIX_BUILD_DIR:-$top/build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

# The viewer keeps its settings and looks for help files in the current
# directory, so the demo runs in a directory of its own.
work="$build/demo"
mkdir -p "$work/pictures"
cp -f demo/*.Hlp "$work"/
cp -f demo/pictures/*.GIF "$work/pictures"/

# The picture viewer and the animation player are started in the picture
# directory by a name relative to it, never searched along PATH: a link there
# to chafa, which draws GIF pictures and animations in the terminal.
if chafa="$(command -v chafa)"; then
  ln -sfn "$chafa" "$work/pictures/chafa"
else
  echo "run-demo: chafa is not installed; pictures and the animation will show nothing" >&2
fi

# Pictures: chafa NAME.GIF --clear (a still, sized to the terminal).
# Animations: chafa NAME.GIF -d 3 (played for three seconds).
# A settings file the user already has (from the set-up screen) is kept.
python3 scripts/write-settings.py \
  --picture-dir pictures \
  --gif-viewer chafa --gif-param=--clear \
  --anim-program chafa --anim-extension .GIF --anim-param="-d 3" \
  "$work/Quendrix.QX"

cd "$work"
"$build/bin/quenbild" Authors </dev/null >/dev/null
"$build/bin/quenbild" Demo
exec "$build/bin/quendrix" Demo
