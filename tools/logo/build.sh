#!/bin/sh
# Regenerates the raster logos in assets/ from the vector master next to this script.
# Needs rsvg-convert and cwebp; optipng is used when installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
src="$here/qiongli-logo.svg"
out="$root/assets"

for size in 64 180 512; do
  rsvg-convert -w "$size" -h "$size" "$src" -o "$out/qiongli-logo-$size.png"
  if command -v optipng >/dev/null 2>&1; then
    optipng -quiet -o5 -strip all "$out/qiongli-logo-$size.png"
  fi
done

cwebp -quiet -q 90 -alpha_q 100 "$out/qiongli-logo-512.png" -o "$out/qiongli-logo.webp"
