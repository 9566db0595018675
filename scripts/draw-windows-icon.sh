#!/usr/bin/env bash
# Draws the program's Windows icon, app/windows/muro.ico: a brick wall ("muro")
# on a dark green tile, at 16, 24, 32, 48 and 256 pixels. Run by hand when the
# picture changes (needs ImageMagick); the build uses the committed file.
set -euo pipefail
cd "$(dirname "$0")/.."
out=app/windows/muro.ico
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The wall in a 256-pixel square: four courses of bricks, every other one
# shifted by half a brick, mortar between them.
draw=(-fill '#2e4a2c' -stroke '#1b2c1a' -strokewidth 8 -draw 'roundrectangle 8,8 247,247 40,40'
      -stroke none -fill '#e9dfc4' -draw 'rectangle 36,52 219,203')
top=60
for course in 0 1 2 3; do
  bottom=$((top + 30))
  if ((course % 2 == 0)); then
    edges=(44 104 164 212)
  else
    edges=(44 74 134 194 212)
  fi
  for ((i = 0; i + 1 < ${#edges[@]}; i++)); do
    left=${edges[i]}
    right=$((edges[i + 1] - 8))
    ((i + 2 == ${#edges[@]})) && right=${edges[i + 1]}
    draw+=(-fill '#b5532f' -draw "rectangle $left,$top $right,$bottom")
  done
  top=$((bottom + 8))
done

convert -size 256x256 xc:none "${draw[@]}" "$work/256.png"
for size in 16 24 32 48; do
  convert "$work/256.png" -filter Lanczos -resize ${size}x${size} "$work/$size.png"
done
convert "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/256.png" -depth 8 "$out"
echo "wrote $out"
