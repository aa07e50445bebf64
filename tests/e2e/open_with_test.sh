#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Open with: the app started with a photo's name lists that photo first in the picker (ahead of
# the gallery's own), and its window carries the app id as its class, as the launcher expects.
# The photo picked from the first cell is saved at its own size, so the save tells which it was.
source "$(dirname "$0")/lib.sh"
TINTA=$1
ID=${2:-app.tinta.Tinta}
mkdir -p "$WORK/gallery"
cp "$FIXTURES/photos/sunset.jpg" "$WORK/gallery/"   # 1024 x 1024, the gallery's newest
cp "$FIXTURES/photos/chelsea.png" "$WORK/opened.png"  # 451 x 300, named on the command line
start_app "$TINTA" "$WORK/gallery" "$WORK/opened.png"
xdotool search --class "^$ID\$" | grep -qx "$WID" || fail "the window's class is not $ID"

tap_node mainMenu/b_adjust 'screen ajustemanual'
tap_node manualAdjustScreen/btnSearch 'picker open 2'  # the named photo and the gallery's
mark
click_stage 132 232  # the first cell
wait_state 'picker closed' 'busy 0' 'photos [1-9][0-9]*'

read -r x y < <(scene_node manualAdjustScreen/btnSave)
mark
click_stage "$x" "$y"
wait_file "$WORK/gallery/Tinta/*.jpg"
wait_state 'busy 0'
size=$(identify -format '%wx%h' "$WORK/gallery/Tinta/"*.jpg)
[ "$size" = 451x300 ] || fail "the first photo in the picker was not the one named (saved $size)"
echo "the named photo came first and was saved at 451x300; the window's class is $ID"
