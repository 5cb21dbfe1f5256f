#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages, then the
# pinned npm packages. Quiet when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

# `setup.sh fuzz` adds what the fuzzing build needs.
extra=()
[ "${1:-}" = fuzz ] && extra=(clang libclang-rt-14-dev)

# fonts-symbola, libharfbuzz-bin and woff2 cut the page's symbol font
# (tools/symbol-font.mjs); fontconfig's tools let its test read fonts.
packages=("${extra[@]}" cmake g++ make emscripten libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libbrotli-dev brotli libwebkit2gtk-4.1-dev xvfb xauth chromium
  fonts-noto-cjk fontconfig fonts-symbola libharfbuzz-bin woff2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node and npm may come from elsewhere than Debian; take Debian's only when absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# npm packages from the lock file, reinstalled only when the lock changed.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
