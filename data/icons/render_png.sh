#!/bin/sh
# Renders the hand-drawn scalable icon into the fixed sizes of the hicolor theme (ImageMagick).
set -eu
cd "$(dirname "$0")/hicolor"
for size in 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    convert -background none -density 384 scalable/apps/pelumo.svg \
        -resize "${size}x${size}" -depth 8 -strip "${size}x${size}/apps/pelumo.png"
done
