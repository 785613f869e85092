#!/usr/bin/env bash
# The speed figures of the viewer as whole keys in a pseudo-terminal, each against a peer
# command run in turn with it: min, median and max in ms of each, of their ratio pair by
# pair, and the writes (bursts of output) one key brings.
#
#   bench/speed.sh [BIN_DIR]     BIN_DIR holds quendrix and quenbild (default build/bin)
#   RUNS=N                       runs per figure (default 15)
#   SIZES=1,4,16                 the builder's source sizes, millions of lines (bench/speed.py)
#
# One section a figure; each section stands alone, so more can be added below.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
runs=${RUNS:-15}
keytime="python3 $PWD/bench/keytime.py --runs $runs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small help file: Alpha's first word looks up Beta, its link lists Gamma.
printf '%s\r\n' '##Alpha' 'Beta is the next page.' 'See @Gamma@ too.' '!#' \
  '##Beta' 'Alpha is where you came from.' '!#' '##Gamma' 'The third page.' '!#' >"$work/Speed.Hlp"
(cd "$work" && "$bin/quenbild" Speed >/dev/null)
seq 1 20000 | sed 's/$/ a line of text for the pager to show/' >"$work/text.txt"

viewer="sh -c 'cd $work && QUENDRIX_MOUSE=0 exec $bin/quendrix Speed'"
pager="less $work/text.txt"
echo_floor="sh -c 'stty raw -echo; exec cat'"
ESC='\x1b'
F1='\x1bOP'
F10='\x1b[21~'
DOWN='\x1b[B'
UP='\x1b[A'

header() {
  echo
  echo "== $1 =="
  printf '%-34s %-23s   %-23s   %-23s   %s\n' "figure" "quendrix ms min/med/max" "peer ms min/med/max" \
    "ratio min/med/max" "writes"
}

header "Esc, key to presented frame; peer: less's page back (b)"
$keytime "Esc: page to menu" "$viewer" '\r' "$ESC" '' "$pager" ' ' 'b' ''
$keytime "Esc: page to page" "$viewer" '\r\r' "$ESC" "$ESC" "$pager" ' ' 'b' ''
$keytime "Esc: related window to page" "$viewer" '\r ' "$ESC" "$ESC" "$pager" ' ' 'b' ''
$keytime "Esc: help to menu" "$viewer" "$F1" "$ESC" '' "$pager" ' ' 'b' ''
$keytime "Esc: search to menu" "$viewer" '/' "$ESC" '' "$pager" ' ' 'b' ''
$keytime "Esc: set-up field to the next" "$viewer" "${ESC}s" "$ESC" "$F10" "$pager" ' ' 'b' ''
$keytime "floor: raw echo (peer less b)" "$echo_floor" '' 'x' '' "$pager" ' ' 'b' ''

header "One frame per key, key to presented frame; peer: less's page forward (space)"
$keytime "menu: Down" "$viewer" '' "$DOWN" "$UP" "$pager" '' ' ' 'b'
$keytime "menu: Enter opens a page" "$viewer" '' '\r' "$ESC" "$pager" '' ' ' 'b'
$keytime "page: Enter looks a word up" "$viewer" '\r' '\r' "$ESC$ESC" "$pager" '' ' ' 'b'
$keytime "page: Space lists related items" "$viewer" '\r' ' ' "$ESC$ESC" "$pager" '' ' ' 'b'
$keytime "menu: search, Enter finds" "$viewer" '/third' '\r' "$ESC" "$pager" '' ' ' 'b'
$keytime "page: Right moves the cursor" "$viewer" '\r' '\x1b[C' "$ESC" "$pager" '' ' ' 'b'

header "Opening the last topic of a 1 000 000-line source, key to presented page; peer: wc -l of the file (whole process)"
python3 bench/gen_help.py "$work/Big.Hlp" >/dev/null
(cd "$work" && "$bin/quenbild" Big >/dev/null 2>&1)
# The menu row of the topic that starts last in the file: Downs from the first row.
downs=$(python3 - "$work/Big.Hdx" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
lines = [struct.unpack_from("<i", data, n + 31)[0] for n in range(0, len(data) - 34, 35)]
print("\\x1b[B" * lines.index(max(lines)))
PY
)
big="sh -c 'cd $work && QUENDRIX_MOUSE=0 exec $bin/quendrix Big'"
$keytime "page: Enter opens the last topic" "$big" "\\x1b[1;5H$downs" '\r' "$ESC" "process:wc -l $work/Big.Hlp" '' '' ''

echo
echo "== The builder at the read floor, help sources written on Linux, the page's skip =="
# Sources of 1, 4 and 16 million lines (SIZES=1,4 for less), kept in BIN_DIR/../speed.
python3 bench/speed.py --bin "$bin" --runs "$runs" --sizes "${SIZES:-1,4,16}"
