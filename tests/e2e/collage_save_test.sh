#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A collage as a user makes it: open the frames screen, take the 2 x 2 template, fill its four
# slots from the picker, pinch one (Ctrl+wheel), save, and find a new 1024 x 1024 JPEG under
# <gallery>/Tinta/ whose four cells show photos, not the empty cells' grey.
source "$(dirname "$0")/lib.sh"
TINTA=$1
mkdir -p "$WORK/gallery"
cp "$FIXTURES/photos/after-the-rain.jpg" "$FIXTURES/photos/sunset.jpg" "$WORK/gallery/"
start_app "$TINTA" "$WORK/gallery"
shot "$WORK/menu.png"

tap_node mainMenu/b_frames 'screen frames'
shot "$WORK/frames.png"
tap_node framePretop/templates/faja2/marco1
expect_change "$WORK/frames.png" "$WORK/board.png"

# The stage point of a slot's centre (its search button), from the board's scene: the board's
# holder places it; the slot sits at its cell's centre.
slot_point() {
    python3 - "$ASSETS" "$1" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1] + "/scenes/collage.json"))["symbols"]
holder = next(c for c in scene["framePretop"]["children"] if c["name"] == "frame480")
slot = scene["framesPrincipal"]["pool"][sys.argv[2]]
k = holder["scale"]
print(round(holder["x"] + k * slot["x"]), round(holder["y"] + k * slot["y"]))
PY
}

previous="$WORK/board.png"
for n in 1 2 3 4; do
    read -r x y < <(slot_point "a$n")
    mark
    click_stage "$x" "$y"
    wait_state 'picker open 2'
    # The picker's cells: 24 from the left, under the 112-unit bar and a 12-unit gap, 216 across.
    mark
    click_stage $((132 + (n % 2) * 228)) 232
    wait_state 'picker closed' 'busy 0' "photos $n"
    expect_change "$previous" "$WORK/filled$n.png" 2000
    previous="$WORK/filled$n.png"
done

# Pinch the first slot: Ctrl+wheel over it zooms the photo under the pointer.
read -r x y < <(slot_point a1)
read -r wx wy < <(to_window "$x" "$y")
mark
xdotool mousemove --window "$WID" "$wx" "$wy" sleep 0.1 keydown ctrl click 4 click 4 click 4 keyup ctrl
wait_state
expect_change "$previous" "$WORK/pinched.png" 2000

save_one framePretop/btnSave3
[ "$got" = "1024x1024" ] || fail "saved $got, not 1024x1024"
# Each cell's centre is a photo: no empty cell's face (#e6e4ee) and no search button (#ff6b57).
for n in 1 2 3 4; do
    read -r cx cy < <(python3 -c "
import json; p = json.load(open('$ASSETS/scenes/collage.json'))['symbols']['framesPrincipal']['pool']['a$n']
print(round(p['x']), round(p['y']))")
    colour=$(convert "$saved" -format "%[hex:u.p{$cx,$((cy + 60))}]" info: 2>/dev/null)
    case "${colour^^}" in E6E4EE* | FF6B57*) fail "cell a$n is empty in the saved collage ($colour)" ;; esac
done
echo "ok: $got, four filled cells"
