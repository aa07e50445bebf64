#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders every SVG in assets/art and assets/ads to PNG and builds contact sheets for review.
# Fails if librsvg prints anything (a warning means a drawing does not render as written) or
# if a drawing's width/height disagree with its viewBox.
# Usage: tools/render_art.sh [OUT_DIR]   (default /tmp/tinta-art-review; nothing is committed)
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's montage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/tinta-art-review}
rm -rf "$out"
mkdir -p "$out"
status=0

while IFS= read -r svg; do
  rel=${svg#"$root"/assets/}
  png="$out/${rel%.svg}.png"
  mkdir -p "$(dirname "$png")"
  # Check the intrinsic size: width/height must match the viewBox.
  head=$(tr '\n' ' ' <"$svg" | grep -o '<svg[^>]*>' | head -1)
  w=$(sed -n 's/.* width="\([0-9.]*\)".*/\1/p' <<<"$head")
  h=$(sed -n 's/.* height="\([0-9.]*\)".*/\1/p' <<<"$head")
  vb=$(sed -n 's/.*viewBox="\([^"]*\)".*/\1/p' <<<"$head")
  if [ "$vb" != "0 0 $w $h" ]; then
    echo "SIZE $rel: width=$w height=$h viewBox=$vb" >&2
    status=1
  fi
  bg=none
  case $rel in art/icons/*) bg='#22232a' ;; esac
  if ! msg=$(rsvg-convert -b "$bg" -o "$png" "$svg" 2>&1) || [ -n "$msg" ]; then
    echo "RENDER $rel: $msg" >&2
    status=1
  fi
done < <(find "$root/assets/art" "$root/assets/ads" -name '*.svg' | sort)

sheet() {  # sheet NAME TILE_GEOMETRY FILES...
  local name=$1 geometry=$2
  shift 2
  [ $# -gt 0 ] || return 0
  montage -font DejaVu-Sans -background '#0b0b0d' -fill '#9a9cab' -pointsize 14 -label '%t' "$@" \
    -tile "$geometry" -geometry +12+12 "$out/sheet-$name.png"
}

shopt -s nullglob
sheet icons 9x "$out"/art/icons/*.png
# The icons again at three times their size, to judge strokes and joins.
mkdir -p "$out/icons-x3"
for svg in "$root"/assets/art/icons/*.svg; do
  rsvg-convert -z 3 -b '#22232a' -o "$out/icons-x3/$(basename "${svg%.svg}").png" "$svg"
done
sheet icons-x3 6x "$out"/icons-x3/*.png
sheet menu-tiles 2x "$out"/art/menu/tile-*.png
sheet menu 3x "$out"/art/menu/[!t]*.png
sheet ui 3x "$out"/art/ui/*.png
sheet ads 2x "$out"/ads/*.png
echo "rendered into $out"
exit $status
