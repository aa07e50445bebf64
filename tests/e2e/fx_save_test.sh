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

tap_node mainMenu/b_special 'screen specialEffect'
shot "$WORK/effects.png"

pick_first_photo specialEffectsScreen/btnSearch3
expect_change "$WORK/effects.png" "$WORK/loaded.png" $((WIDTH * HEIGHT / 50))

tap_node specialEffectsScreen/tira/faja2/miniWPA1
expect_change "$WORK/loaded.png" "$WORK/effect.png" $((WIDTH * HEIGHT / 50))

tap_node specialEffectsScreen/ROTARCW
expect_change "$WORK/effect.png" "$WORK/turned.png" $((WIDTH * HEIGHT / 100))

save_one specialEffectsScreen/btnSave3
[ "$got" = "1024x768" ] || fail "saved $got, not 1024x768"
# The corner holds the effect's light grey backdrop, not white and not the photo's dark sky;
# the middle holds the photo, turned, inside the print.
px() { convert "$saved" -crop "1x1+$1+$2" -format "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]" info: 2>/dev/null; echo; }
read -r r g b < <(px 12 12)
python3 -c "import sys; sys.exit(0 if 150 < $r < 245 and abs($r - $b) < 40 else 1)" || fail "corner $r $g $b is not the effect's backdrop"
read -r r2 g2 b2 < <(px 512 330)
python3 -c "import sys; sys.exit(0 if $r2 + $g2 + $b2 < 600 else 1)" || fail "middle $r2 $g2 $b2 shows no photo"
echo "ok: $got, corner $r $g $b, middle $r2 $g2 $b2"
