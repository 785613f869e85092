#!/bin/sh
# Sets up the demo help in the directory this script is in: a link to chafa in
# the picture directory, a settings file that shows the pictures and plays the
# animation with it, and the indexes of both help files. Then: quendrix Demo.
# QUENBILD names the index builder when it is not the quenbild on PATH.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
quenbild="${QUENBILD:-quenbild}"

# The picture viewer and the animation player are started in the picture
# directory by a name relative to it, never searched along PATH.
if chafa="$(command -v chafa)"; then
  ln -sfn "$chafa" pictures/chafa
else
  echo "setup: chafa is not installed; pictures and the animation will show nothing" >&2
fi

# Pictures: chafa NAME.GIF --clear (a still, sized to the terminal).
# Animations: chafa NAME.GIF -d 3 (played for three seconds).
# A settings file that is already here (from the set-up screen) is kept.
python3 "$here/write-settings.py" \
  --picture-dir pictures \
  --gif-viewer chafa --gif-param=--clear \
  --anim-program chafa --anim-extension .GIF --anim-param="-d 3" \
  Quendrix.QX

"$quenbild" Authors </dev/null >/dev/null
"$quenbild" Demo
