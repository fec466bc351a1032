#!/usr/bin/env bash
# Draws the PNG sizes of the icon from qindral.svg (needs rsvg-convert, Debian
# package librsvg2-bin). Run after changing the SVG and commit the PNG files.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" qindral.svg -o "qindral-$size.png"
done
