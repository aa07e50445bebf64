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

# start_app TINTA GALLERY [ARG...]: starts the app on that gallery folder and waits for its window.
start_app() {
    TINTA_GALLERY="$2" TINTA_ASSETS="$ASSETS" "$1" "${@:3}" >"$WORK/app.log" 2>&1 &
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
    sleep 1  # the first frame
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

# wait_change BEFORE AFTER [MIN]: takes screenshots into AFTER until at least MIN pixels (default
# a tenth of the window) differ from BEFORE; fails after a generous bound.
wait_change() {
    local min=${3:-$((WIDTH * HEIGHT / 10))}
    for _ in $(seq 1 100); do
        shot "$2"
        local n
        n=$(differing "$1" "$2")
        [ "${n%.*}" -ge "$min" ] 2>/dev/null && return 0
        kill -0 "$APP_PID" 2>/dev/null || fail "the app ended"
        sleep 0.2
    done
    fail "the screen did not change ($2)"
}

# wait_file GLOB: waits until a file matches.
wait_file() {
    for _ in $(seq 1 150); do
        compgen -G "$1" >/dev/null && return 0
        sleep 0.2
    done
    fail "no file $1"
}
