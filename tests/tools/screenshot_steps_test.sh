#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The pinch and turn steps of tinta_screenshot on a preset clip's test screen: each changes the
# picture, a pinch by 1 and a turn by 0 change nothing, and a step aimed at a missing node fails
# naming it.
set -u
shot=$1
photo=${TINTA_FIXTURES:+$TINTA_FIXTURES/photos/chelsea.png}
photo=${photo:-$2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

take() {  # name, steps...
  local name=$1
  shift
  "$shot" --clip NUEVOFM "$photo" --state 15 "$@" --out "$out/$name.png" 2>"$out/$name.err" ||
    fail "$name: $(cat "$out/$name.err")"
}

take plain
# name | steps | same as the plain picture?
while IFS='|' read -r name steps same; do
  # shellcheck disable=SC2086
  take "$name" $steps
  if cmp -s "$out/plain.png" "$out/$name.png"; then differs=no; else differs=yes; fi
  [ "$same" = yes ] && [ "$differs" = yes ] && fail "$name changed the picture"
  [ "$same" = no ] && [ "$differs" = no ] && fail "$name left the picture as it was"
done <<'CASES'
pinch|--pinch CENTRADO 1.6|no
pinch_none|--pinch CENTRADO 1|yes
turn|--rotate CENTRADO 30|no
turn_none|--rotate CENTRADO 0|yes
turn_back|--rotate CENTRADO 30 --rotate CENTRADO -30|yes
button|--tap ROTARCW|no
CASES

if "$shot" --clip NUEVOFM "$photo" --pinch nowhere 2 --out "$out/x.png" 2>"$out/x.err"; then
  fail "a pinch on a missing node succeeded"
fi
grep -q nowhere "$out/x.err" || fail "the error does not name the node: $(cat "$out/x.err")"
echo ok
