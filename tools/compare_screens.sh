#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws every screen with two builds of tinta_screenshot, at start and after loading the same
# landscape and portrait photos (a look or an effect chosen, a collage cell filled), and compares
# each pair pixel for pixel (ImageMagick's AE: the count of differing pixels). A refactor must
# print AE 0 on every line.
# Usage: tools/compare_screens.sh BEFORE/tinta_screenshot AFTER/tinta_screenshot [OUT_DIR]
#        (photos from $TINTA_FIXTURES/photos; default OUT_DIR /tmp/tinta-compare)
set -uo pipefail
before=$1 after=$2 out=${3:-/tmp/tinta-compare}
photos=${TINTA_FIXTURES:-$(cd "$(dirname "$0")/../.." && pwd)/shared/fixtures}/photos
land=$photos/after-the-rain.jpg port=$photos/Wine_by_Jakkub_Mede.jpg
rm -rf "$out"; mkdir -p "$out"
declare -A shots=(
  [menu]="--tick 2"
  [adjust]="--tap b_adjust --tick 2"
  [color]="--tap b_color --tick 2"
  [special]="--tap b_special --tick 2"
  [magazine]="--tap b_magazine --tick 2"
  [artistic]="--tap b_artistic --tick 2"
  [frames]="--tap b_frames --tick 2"
  [frames-board]="--tap b_frames --tap templates/faja2/marco1 --tick 2"
)
for p in land port; do
  f=${!p}
  shots[adjust-$p]="--tap b_adjust --pick $f --tap btnSearch --tick 3"
  shots[color-$p]="--tap b_color --pick $f --tap btnSearch2B --tick 3 --tap miniA3 --tick 2"
  shots[special-$p]="--tap b_special --pick $f --tap btnSearch3 --tick 3 --tap miniWPA2 --tick 2"
  shots[magazine-$p]="--tap b_magazine --pick $f --tap btnSearch3 --tick 3 --tap miniWA4 --tick 2"
  shots[artistic-$p]="--tap b_artistic --pick $f --tap btnSearch3 --tick 3 --tap miniWA3 --tick 2"
  shots[frames-$p]="--tap b_frames --tap templates/faja2/marco2 --pick $f --tap a5/btnSearch3 --tick 3"
done
status=0
for name in $(printf '%s\n' "${!shots[@]}" | sort); do
  # shellcheck disable=SC2086  # the steps are words
  "$before" ${shots[$name]} --out "$out/$name-before.png" >"$out/$name.log" 2>&1 || { echo "$name: before failed"; status=1; continue; }
  "$after" ${shots[$name]} --out "$out/$name-after.png" >>"$out/$name.log" 2>&1 || { echo "$name: after failed"; status=1; continue; }
  ae=$(compare -metric AE "$out/$name-before.png" "$out/$name-after.png" "$out/$name-diff.png" 2>&1 >/dev/null)
  echo "$name: AE $ae"
  [ "$ae" = 0 ] || status=1
done
exit $status
