#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A look chosen and saved on the magazine or the artistic screen, as a user does it: pick a
# photo in the picker, tap a thumbnail of the strip, pinch (Ctrl+wheel) and turn the photo (a
# rotate button), save, and find the new 1024 x 1024 JPEG under <gallery>/Tinta/ with the look
# in it: much brighter than the photo (magazine, the third look adds the photo to itself) or
# grey (artistic, the first pencil look).
# Usage: look_save_test.sh TINTA magazine|pencilSketcfaja
source "$(dirname "$0")/lib.sh"
TINTA=$1
SYMBOL=$2  # not SCREEN: the window geometry sets that
case $SYMBOL in
  magazine) MENU=b_magazine LABEL=magazine THUMB=miniWA3 ;;
  pencilSketcfaja) MENU=b_artistic LABEL=artistic THUMB=miniWA1 ;;
  *) fail "unknown screen $SYMBOL" ;;
esac
PHOTO="$FIXTURES/photos/sunset.jpg"
mkdir -p "$WORK/gallery"
cp "$PHOTO" "$WORK/gallery/"
start_app "$TINTA" "$WORK/gallery"
shot "$WORK/menu.png"

tap_node mainMenu/$MENU "screen $LABEL"
shot "$WORK/screen.png"

pick_first_photo $SYMBOL/btnSearch3
expect_change "$WORK/screen.png" "$WORK/loaded.png" $((WIDTH * HEIGHT / 50))

tap_node $SYMBOL/tira/faja2/$THUMB/backing
expect_change "$WORK/loaded.png" "$WORK/look.png" $((WIDTH * HEIGHT / 50))

# Pinch in a little over the stage, then a quarter turn's half by the rotate button.
read -r sx sy < <(scene_node $SYMBOL/PRE/PRECONTENEDOR/fondo)
read -r wx wy < <(to_window "$sx" "$sy")
mark
xdotool mousemove --window "$WID" "$wx" "$wy" sleep 0.1 keydown ctrl click 4 sleep 0.05 click 4 keyup ctrl
read -r x y < <(scene_node $SYMBOL/ROTARCW)
click_stage "$x" "$y"
wait_state
expect_change "$WORK/look.png" "$WORK/turned.png"

save_one $SYMBOL/btnSave3
[ "$got" = "1024x1024" ] || fail "saved $got, not 1024x1024"

mean() { convert "$1" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null; }
sat() { convert "$1" -colorspace HSL -channel G -separate +channel -format '%[fx:mean]' info: 2>/dev/null; }
if [ "$SYMBOL" = magazine ]; then
    before=$(mean "$PHOTO")
    after=$(mean "$saved")
    python3 -c "import sys; b, a = $before, $after; sys.exit(0 if a > b + 0.1 else 1)" ||
        fail "brightness $before -> $after: the look is not in the saved image"
    echo "ok: $got, brightness $before -> $after"
else
    after=$(sat "$saved")
    python3 -c "import sys; sys.exit(0 if $after < 0.1 else 1)" ||
        fail "saturation $after: the saved sketch is not grey"
    echo "ok: $got, saturation $after"
fi
