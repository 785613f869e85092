#!/bin/sh
# Sets up the demo help in the directory this script is in: a settings file
# whose picture directory is pictures/ and whose animation player is chafa, and
# the indexes of both help files. Then: quendrix Demo.
# QUENBILD and QUENDRIX_SETTINGS name the index builder and the settings writer
# when they are not the quenbild and quendrix-settings on PATH.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
quenbild="${QUENBILD:-quenbild}"
settings="${QUENDRIX_SETTINGS:-quendrix-settings}"

# Pictures: the GIF viewer stays the default one, so the viewer shows them with
# chafa (or timg, or img2txt) from PATH. Animations: chafa NAME.GIF -d 3, played
# for three seconds. A settings file that is already here (from the set-up
# screen) is kept.
if ! command -v chafa >/dev/null 2>&1; then
  echo "setup: chafa is not installed; pictures and the animation will show nothing" >&2
fi
if [ ! -e Quendrix.QX ]; then
  "$settings" --picture-dir pictures \
    --anim-program chafa --anim-extension .GIF --anim-param="-d 3" >/dev/null
fi

"$quenbild" Authors </dev/null >/dev/null
"$quenbild" Demo
