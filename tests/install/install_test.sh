#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into temporary folders (DESTDIR) under two prefixes and checks what a
# desktop needs is there; then starts each installed executable headless from where it lies,
# with no variable telling it where its files are, and checks it used the installed ones and
# nothing else; and the one in the build tree, which uses the source tree's.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION APP_ID
set -euo pipefail
cmake=$1 build=$2 source=$3 version=$4 id=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset TINTA_ASSETS
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy TINTA_GALLERY=$work/gallery
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
files() { (cd "$1" && find . -type f | LC_ALL=C sort); }

(cd "$source/assets" && find . -type f | LC_ALL=C sort) >"$work/assets.txt"
for prefix in /usr /opt/tinta; do
  root=$work/root${prefix//\//_}
  DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >/dev/null
  p=$root$prefix
  for f in bin/tinta share/applications/$id.desktop share/icons/hicolor/scalable/apps/$id.svg \
           share/icons/hicolor/256x256/apps/$id.png share/metainfo/$id.metainfo.xml; do
    [ -f "$p/$f" ] || fail "$prefix: $f is not installed"
  done
  [ -x "$p/bin/tinta" ] || fail "$prefix: bin/tinta cannot be run"
  files "$p/share/tinta" | cmp -s - "$work/assets.txt" || fail "$prefix: share/tinta differs from the assets"
  # The PNG's header says 256 by 256 (IHDR's width and height, big-endian, from byte 16).
  size=$(od -An -tu1 -j16 -N8 "$p/share/icons/hicolor/256x256/apps/$id.png" | tr -s ' ')
  [ "$size" = " 0 0 1 0 0 0 1 0" ] || fail "$prefix: the PNG icon is not 256 x 256 ($size)"
  # The desktop entry starts the installed command by name, with the files it is given, and
  # shows the installed icon.
  grep -qx 'Exec=tinta %F' "$p/share/applications/$id.desktop" || fail "$prefix: Exec is not the tinta command"
  grep -qx "Icon=$id" "$p/share/applications/$id.desktop" || fail "$prefix: Icon is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$p/share/metainfo/$id.metainfo.xml" ||
    fail "$prefix: the metainfo does not name the desktop entry"
  grep -q "<release version=\"$version\"" "$p/share/metainfo/$id.metainfo.xml" ||
    fail "$prefix: the metainfo's release is not $version"

  out=$("$p/bin/tinta" --self-test) || fail "$prefix: the installed app did not start: $out"
  [ "$out" = "tinta $version: started with its files from $p/share/tinta" ] ||
    fail "$prefix: the installed app did not use its installed files: $out"
  # Without its installed files it does not start: it takes no others (the source tree's) instead.
  mv "$p/share/tinta" "$p/share/tinta.away"
  if err=$("$p/bin/tinta" --self-test 2>&1); then fail "$prefix: started without its files: $err"; fi
  grep -q "cannot find the app's files (looked in $p/share/tinta" <<<"$err" ||
    fail "$prefix: the error does not say where it looked: $err"
  mv "$p/share/tinta.away" "$p/share/tinta"
done

# In the build tree it was made in, the executable takes the source tree's assets.
out=$("$build/tinta" --self-test) || fail "the build tree's app did not start: $out"
[ "$out" = "tinta $version: started with its files from $source/assets" ] || fail "build tree: $out"

# The command line: help and version exit 0 on standard output, anything else is a usage
# error (status 2) with the usage on standard error.
bin=$work/root_usr/usr/bin/tinta
help=$(TINTA_GALLERY=/srv/photos/of-us "$bin" --help) || fail "--help failed"
for word in Usage: --version TINTA_GALLERY /srv/photos/of-us Escape Ctrl+wheel; do
  grep -qF -- "$word" <<<"$help" || fail "--help does not mention $word"
done
[ "$("$bin" --version)" = "tinta $version" ] || fail "--version: $("$bin" --version)"
[ "$("$bin" -V)" = "tinta $version" ] || fail "-V"
for bad in --bogus "--version photo.jpg" "--help --version" -x; do
  set +e
  # shellcheck disable=SC2086 # two options in one case on purpose
  err=$("$bin" $bad 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" = 2 ] || fail "'$bad' exits with $status, not 2"
  grep -q '^Usage: tinta' <<<"$err" || fail "'$bad' does not print the usage on standard error"
done
# Photos named on the command line: those that are not there are said, and the app starts.
err=$("$bin" --self-test "$work/no-such-photo.jpg" 2>&1 >/dev/null) || fail "a missing photo stopped the app: $err"
grep -qF "cannot open $work/no-such-photo.jpg" <<<"$err" || fail "a missing photo is not said: $err"
echo "installed under /usr and /opt/tinta; both started with their own files"
