#!/usr/bin/env bash
# Installs what building, running and testing Quendrix needs on Debian.
#   install-deps.sh [--no-browser]   --no-browser: all but the browser of the web-page tests
set -euo pipefail
with_browser=yes
[ "${1:-}" = "--no-browser" ] && with_browser=""

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libbenchmark-dev
  libvterm-dev
  tmux python3 chafa
  clang libclang-rt-14-dev
  man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser tests run Debian's headless Chromium: the headless shell alone where this Debian has it.
browser=""
if [ -n "$with_browser" ]; then
  command -v chromium-headless-shell >/dev/null || command -v chromium >/dev/null || browser="wanted"
fi
[ ${#missing[@]} -eq 0 ] && [ -z "$browser" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ -n "$browser" ]; then
  if apt-cache show chromium-headless-shell >/dev/null 2>&1; then missing+=(chromium-headless-shell); else missing+=(chromium); fi
fi
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
