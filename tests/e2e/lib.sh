# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the end-to-end tests: start the real executable in an X display (xvfb-run gives
# one), click and drag in stage units, take screenshots. Sourced by the test scripts.
set -euo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ASSETS=${TINTA_ASSETS:-$E2E_DIR/../../assets}
FIXTURES=${TINTA_FIXTURES:-$E2E_DIR/../fixtures}
WORK=$(mktemp -d /tmp/tinta-e2e-XXXXXX)
APP_PID=""
trap 'cleanup' EXIT

cleanup() {
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null || true; fi
    if [ "${KEEP_E2E:-0}" = 1 ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}

fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/app.log" ] && sed 's/^/app: /' "$WORK/app.log" >&2
    exit 1
}

# The app reports what it shows into this file (TINTA_STATE_FILE): the frames drawn, the
# screen, the photos, the picker, the advert, whether it is busy or at rest. Checks wait for a
# definite state there instead of for time.
STATE="$WORK/state"
MARK=0
E2E_WAIT=${E2E_WAIT:-20}  # seconds a check waits for the app before it fails

state_value() { sed -n "s/^$1 //p" "$STATE" 2>/dev/null; }
seen() { tr '\n' ' ' <"$STATE" 2>/dev/null || echo "no state yet"; }

# mark: remembers the last frame drawn, so that the next wait_state asks for a frame drawn after
# the action that follows.
mark() {
    MARK=$(state_value frame)
    MARK=${MARK:-0}
}

# wait_state [PATTERN...]: waits until the app has drawn a frame since the mark, is at rest, and
# every PATTERN matches a whole line of its state ('screen frames', 'photos [1-9][0-9]*').
wait_state() {
    local deadline=$((SECONDS + E2E_WAIT)) ok p frame
    while :; do
        ok=0
        if [ -f "$STATE" ]; then
            ok=1
            frame=$(state_value frame)
            [ "${frame:-0}" -gt "$MARK" ] || ok=0
            grep -qx 'rest 1' "$STATE" || ok=0
            for p in "$@"; do grep -qx "$p" "$STATE" || ok=0; done
        fi
        [ "$ok" = 1 ] && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the app ended while waiting for: $*"
        [ "$SECONDS" -lt "$deadline" ] || fail "waited ${E2E_WAIT}s for a new frame at rest with: $*; the app shows: $(seen)"
        sleep 0.05
    done
}

# start_app TINTA GALLERY [ARG...]: starts the app on that gallery folder and waits for its window
# and its first frame of the main menu.
start_app() {
    TINTA_STATE_FILE="$STATE" TINTA_GALLERY="$2" TINTA_ASSETS="$ASSETS" "$1" "${@:3}" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    WID=""
    for _ in $(seq 1 100); do
        WID=$(xdotool search --onlyvisible --name '^Tinta$' 2>/dev/null | head -n 1 || true)
        [ -n "$WID" ] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "the app ended before showing its window"
        sleep 0.1
    done
    [ -n "$WID" ] || fail "no window appeared"
    eval "$(xdotool getwindowgeometry --shell "$WID")"  # WIDTH HEIGHT X Y
    MARK=0
    wait_state 'screen menu'
}

# The window point of a stage point, as the host maps it: scaled to fit, centred.
to_window() {
    python3 - "$1" "$2" "$WIDTH" "$HEIGHT" <<'PY'
import sys
x, y, w, h = map(float, sys.argv[1:])
s = min(w / 720, h / 1280)
ox, oy = int((w - round(720 * s)) // 2), int((h - round(1280 * s)) // 2)
print(round(x * s + ox), round(y * s + oy))
PY
}

# The stage point of a node from the scene files: scene_node symbol/child/... [fx fy]
scene_node() { python3 "$E2E_DIR/scene_point.py" "$ASSETS" "$@"; }

click_stage() {
    read -r wx wy < <(to_window "$1" "$2")
    xdotool mousemove --window "$WID" "$wx" "$wy" sleep 0.1 click 1
}

drag_stage() {
    read -r x1 y1 < <(to_window "$1" "$2")
    read -r x2 y2 < <(to_window "$3" "$4")
    xdotool mousemove --window "$WID" "$x1" "$y1" sleep 0.1 mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove --window "$WID" $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10)) sleep 0.03
    done
    xdotool mouseup 1
}

# shot FILE: the window's pixels.
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }

# Pixels that differ between two screenshots (beyond a little noise).
differing() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# expect_change BEFORE AFTER [MIN]: after a wait_state, a screenshot into AFTER in which at least
# MIN pixels (default a tenth of the window) differ from BEFORE; a few tries within a second
# (the window may take a moment to show the frame drawn), then a failure saying what it saw.
expect_change() {
    local min=${3:-$((WIDTH * HEIGHT / 10))} n=0
    for _ in 1 2 3 4 5; do
        shot "$2"
        n=$(differing "$1" "$2")
        [ "${n%.*}" -ge "$min" ] 2>/dev/null && return 0
        sleep 0.2
    done
    fail "only $n pixels of $2 differ from $1, not $min; the app shows: $(seen)"
}

# wait_file GLOB: waits until a file matches.
wait_file() {
    local deadline=$((SECONDS + E2E_WAIT))
    until compgen -G "$1" >/dev/null; do
        kill -0 "$APP_PID" 2>/dev/null || fail "the app ended while waiting for $1"
        [ "$SECONDS" -lt "$deadline" ] || fail "no file $1 after ${E2E_WAIT}s; the app shows: $(seen)"
        sleep 0.1
    done
}

# tap_node SYMBOL/CHILD/... [PATTERN...]: a click on that scene node, then wait_state.
tap_node() {
    local x y
    read -r x y < <(scene_node "$1")
    shift
    mark
    click_stage "$x" "$y"
    wait_state "$@"
}

# pick_first_photo SEARCH_NODE: the screen's search button opens the picker, whose first cell
# (24 from the left, under the 112-unit bar and a 12-unit gap, 216 across) is taken and loaded.
pick_first_photo() {
    tap_node "$1" 'picker open 1'
    mark
    click_stage 132 232
    wait_state 'picker closed' 'busy 0' 'photos [1-9][0-9]*'
}

# save_one SAVE_NODE: a tap on save, then waits for the one image it writes under the gallery's
# Tinta folder: sets saved (its path) and got (its size, WxH).
save_one() {
    local x y
    read -r x y < <(scene_node "$1")
    mark
    click_stage "$x" "$y"
    wait_file "$WORK/gallery/Tinta/*.jpg"
    wait_state 'busy 0'
    saved=$(ls "$WORK/gallery/Tinta/"*.jpg)
    [ "$(echo "$saved" | wc -l)" -eq 1 ] || fail "more than one image saved: $saved"
    got=$(identify -format '%wx%h' "$saved" 2>/dev/null)
}
