#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The special effects as a user meets them: pick a photo in the picker, choose the instant-print
# effect from the strip, turn the photo once, save, and find a new 1024 x 768 JPEG under
# <gallery>/Tinta/ with the effect's art around the photo.
source "$(dirname "$0")/lib.sh"
TINTA=$1
PHOTO="$FIXTURES/photos/after-the-rain.jpg"
mkdir -p "$WORK/gallery"
cp "$PHOTO" "$WORK/gallery/"
start_app "$TINTA" "$WORK/gallery"
shot "$WORK/menu.png"

read -r x y < <(scene_node mainMenu/b_special)
mark
click_stage "$x" "$y"
wait_state 'screen specialEffect'
shot "$WORK/effects.png"

read -r x y < <(scene_node specialEffectsScreen/btnSearch3)
mark
click_stage "$x" "$y"
wait_state 'picker open 1'
mark
click_stage 132 232
wait_state 'picker closed' 'busy 0' 'photos [1-9][0-9]*'
expect_change "$WORK/effects.png" "$WORK/loaded.png" $((WIDTH * HEIGHT / 50))

read -r x y < <(scene_node specialEffectsScreen/tira/faja2/miniWPA1)
mark
click_stage "$x" "$y"
wait_state
expect_change "$WORK/loaded.png" "$WORK/effect.png" $((WIDTH * HEIGHT / 50))

read -r x y < <(scene_node specialEffectsScreen/ROTARCW)
mark
click_stage "$x" "$y"
wait_state
expect_change "$WORK/effect.png" "$WORK/turned.png" $((WIDTH * HEIGHT / 100))

read -r x y < <(scene_node specialEffectsScreen/btnSave3)
mark
click_stage "$x" "$y"
wait_file "$WORK/gallery/Tinta/*.jpg"
wait_state 'busy 0'
saved=$(ls "$WORK/gallery/Tinta/"*.jpg)
[ "$(echo "$saved" | wc -l)" -eq 1 ] || fail "more than one image saved: $saved"
got=$(identify -format '%wx%h' "$saved" 2>/dev/null)
[ "$got" = "1024x768" ] || fail "saved $got, not 1024x768"
# The corner holds the effect's light grey backdrop, not white and not the photo's dark sky;
# the middle holds the photo, turned, inside the print.
px() { convert "$saved" -crop "1x1+$1+$2" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info: 2>/dev/null; echo; }
read -r r g b < <(px 12 12)
python3 -c "import sys; sys.exit(0 if 150 < $r < 245 and abs($r - $b) < 40 else 1)" || fail "corner $r $g $b is not the effect's backdrop"
read -r r2 g2 b2 < <(px 512 330)
python3 -c "import sys; sys.exit(0 if $r2 + $g2 + $b2 < 600 else 1)" || fail "middle $r2 $g2 $b2 shows no photo"
echo "ok: $got, corner $r $g $b, middle $r2 $g2 $b2"
