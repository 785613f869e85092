#!/usr/bin/env bash
# Builds Quendrix, indexes the bundled demo help and opens it in the viewer.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

# The viewer keeps its settings and looks for help files in the current
# directory, so the demo runs in a directory of its own.
work="$top/build/demo"
mkdir -p "$work"
cp -f demo/*.Hlp "$work"/
cd "$work"
"$top/build/bin/quenbild" Demo
exec "$top/build/bin/quendrix" Demo
