#!/usr/bin/env bash
# Renders the tool's icon (packaging/icons/morvane-quintrel.svg) into the PNG sizes of the hicolor
# theme under packaging/icons/hicolor/; run it after changing the drawing and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh librsvg2-bin
source=packaging/icons/morvane-quintrel.svg
for size in 16 22 24 32 48 64 128 256; do
  out=packaging/icons/hicolor/${size}x${size}/apps
  mkdir -p "$out"
  rsvg-convert -w "$size" -h "$size" "$source" -o "$out/morvane-quintrel.png"
done
