#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real executable in a real window: a main-menu button opens its screen, the back key
# returns to the menu and keeps the app running, the exit button ends it with code 0.
source "$(dirname "$0")/lib.sh"
TINTA=$1
mkdir -p "$WORK/gallery"
start_app "$TINTA" "$WORK/gallery"
shot "$WORK/menu.png"

tap_node mainMenu/b_adjust 'screen ajustemanual'
expect_change "$WORK/menu.png" "$WORK/adjust.png"

mark
xdotool key --window "$WID" Escape
wait_state 'screen menu'
kill -0 "$APP_PID" || fail "the back key ended the app"
# Back on the menu (an interstitial may have come up over it: close it the way a user does).
if [ "$(state_value advert)" = shown ]; then
    mark
    xdotool key --window "$WID" Escape
    wait_state 'screen menu' 'advert none'
fi
shot "$WORK/back.png"
n=$(differing "$WORK/menu.png" "$WORK/back.png")
[ "${n%.*}" -lt $((WIDTH * HEIGHT / 10)) ] || fail "back on the menu, $n pixels differ from the menu at start; the app shows: $(seen)"

read -r x y < <(scene_node mainMenu/btnExit)
click_stage "$x" "$y"
for _ in $(seq 1 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "the exit button did not end the app; the app shows: $(seen)"
set +e
wait "$APP_PID"
code=$?
set -e
APP_PID=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "ok"
