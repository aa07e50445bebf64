#!/usr/bin/env bash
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
shot "$WORK/menu.png"

read -r x y < <(scene_node mainMenu/b_adjust)
click_stage "$x" "$y"
wait_change "$WORK/menu.png" "$WORK/adjust.png"
read -r x y < <(scene_node manualAdjustScreen/btnSearch)
click_stage "$x" "$y"
wait_change "$WORK/adjust.png" "$WORK/picker.png"
sleep 1
click_stage 132 232  # the first cell
wait_change "$WORK/picker.png" "$WORK/loaded.png"
sleep 1

read -r x y < <(scene_node manualAdjustScreen/btnSave)
click_stage "$x" "$y"
wait_file "$WORK/gallery/Tinta/*.jpg"
sleep 0.5
size=$(identify -format '%wx%h' "$WORK/gallery/Tinta/"*.jpg)
[ "$size" = 451x300 ] || fail "the first photo in the picker was not the one named (saved $size)"
echo "the named photo came first and was saved at 451x300; the window's class is $ID"
