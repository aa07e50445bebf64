#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole edit as a user makes it: pick a photo from the gallery folder in the picker, drag the
# saturation slider's knob, save, and find the new JPEG under <gallery>/Tinta/ at the photo's own
# size with its colours changed.
source "$(dirname "$0")/lib.sh"
TINTA=$1
PHOTO="$FIXTURES/photos/after-the-rain.jpg"
mkdir -p "$WORK/gallery"
cp "$PHOTO" "$WORK/gallery/"
start_app "$TINTA" "$WORK/gallery"
shot "$WORK/menu.png"

tap_node mainMenu/b_adjust 'screen ajustemanual'
shot "$WORK/adjust.png"

pick_first_photo manualAdjustScreen/btnSearch
expect_change "$WORK/adjust.png" "$WORK/loaded.png"

# Saturation up: the knob to the right end of its track.
read -r kx ky < <(scene_node manualAdjustScreen/mySlider1/sliderKnob)
read -r ex _ < <(scene_node manualAdjustScreen/mySlider1/sliderTrack 1 0.5)
mark
drag_stage "$kx" "$ky" "$ex" "$ky"
wait_state
expect_change "$WORK/loaded.png" "$WORK/adjusted.png" $((WIDTH * HEIGHT / 50))

save_one manualAdjustScreen/btnSave
case "$(basename "$saved")" in Tinta_????????_??????.jpg) ;; *) fail "unexpected name $saved" ;; esac

want=$(identify -format '%wx%h' "$PHOTO" 2>/dev/null)
[ "$got" = "$want" ] || fail "saved $got, the photo is $want"
# Colour change beyond JPEG noise: the mean saturation rises clearly.
sat() { convert "$1" -colorspace HSL -channel G -separate +channel -format '%[fx:mean]' info: 2>/dev/null; }
before=$(sat "$PHOTO")
after=$(sat "$saved")
python3 -c "import sys; b, a = $before, $after; sys.exit(0 if a > b + 0.05 else 1)" ||
    fail "saturation $before -> $after: the colours did not change as the slider says"
echo "ok: $got, saturation $before -> $after"
