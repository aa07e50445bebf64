#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tinta_screenshot --saved writes what the gallery received as the gallery stores it: one JPEG
# per save, in order, at the saved size, with the EXIF a gallery reads (checked with
# ImageMagick, another reader than the app's own).
# Usage: screenshot_saved_test.sh TINTA_SCREENSHOT DECODE_CORPUS TEST_DATA FIXTURES
set -euo pipefail
shot=$1 decode=$2 data=$3 fixtures=${TINTA_FIXTURES:-$4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
exif() { identify -format "%[EXIF:$2]" "$1" 2>/dev/null || true; }

# Two saves on the manual-adjust screen: the camera photo, then a PNG without EXIF.
"$shot" --tap b_adjust --tick 2 \
  --pick "$data/camera_gps.jpg" --tap btnSearch --tick 3 --tap btnSave --tick 2 \
  --pick "$fixtures/photos/chelsea.png" --tap btnSearch --tick 3 --tap btnSave --tick 2 \
  --saved "$work/saved" >"$work/out.txt" || fail "tinta_screenshot failed: $(cat "$work/out.txt")"
[ "$(ls "$work/saved")" = "$(printf 'image-1.jpg\nimage-2.jpg')" ] || fail "saved: $(ls "$work/saved")"

first=$work/saved/image-1.jpg second=$work/saved/image-2.jpg
# The camera photo is stored turned; the save is upright at its size.
"$decode" "$first" | grep -q '48x64' || fail "image-1: $("$decode" "$first")"
[ "$(exif "$first" Software)" = Tinta ] || fail "image-1: Software"
[ "$(exif "$first" Orientation)" = 1 ] || fail "image-1: Orientation $(exif "$first" Orientation)"
[ "$(exif "$first" DateTimeOriginal)" = "2021:07:04 18:30:05" ] || fail "image-1: DateTimeOriginal"
[ "$(exif "$first" Make)" = "Fixture Optics" ] || fail "image-1: Make"
[ "$(exif "$first" PixelXDimension)x$(exif "$first" PixelYDimension)" = 48x64 ] || fail "image-1: pixel size"
if identify -verbose "$first" | grep -qiE 'exif:GPS|LEAK'; then fail "image-1 carries the photo's location or serials"; fi
grep -Eq '^[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' <<<"$(exif "$second" DateTime)" ||
  fail "image-2: DateTime '$(exif "$second" DateTime)'"
[ "$(exif "$second" Software)" = Tinta ] || fail "image-2: Software"
[ -z "$(exif "$second" DateTimeOriginal)$(exif "$second" Make)" ] || fail "image-2 has a date taken or camera"

# Without saves, nothing is written.
"$shot" --tap b_adjust --tick 1 --saved "$work/none" >/dev/null || fail "tinta_screenshot failed with no saves"
[ -z "$(ls -A "$work/none")" ] || fail "files written with no saves: $(ls "$work/none")"
echo "two saves written with their EXIF"
