#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package and checks it against the executable and the install: every library
# the executable links is provided by a package it depends on (so the dependencies come from
# the libraries, by dpkg-shlibdeps), its architecture is the executable's (a cross build's
# package is for the processor it was built for), and its files are exactly the installed files.
# With lintian, the package also passes it: no error or warning (tags only a real maintainer
# can clear are overridden in the package, each with its reason), Debian's hardening flags in
# the executable, and no folder of the machine it was built on inside it.
# Usage: package_test.sh CMAKE CPACK BUILD_DIR OBJDUMP [LINTIAN SOURCE_DIR]
#        (OBJDUMP: the one of the build's target)
set -euo pipefail
cmake=$1 cpack=$2 build=$3 objdump=${4:-objdump} lintian=${5:-} source=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
deb=$(ls "$work"/out/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = tinta ] || fail "the package is not named tinta"
machine=$("$objdump" -f "$build/tinta" | sed -n 's/^architecture: \([^,]*\).*/\1/p')
case "$machine" in
  i386:x86-64) arch=amd64 ;;
  aarch64) arch=arm64 ;;
  *) fail "no Debian architecture known for the executable's $machine" ;;
esac
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "the package is for $(dpkg-deb -f "$deb" Architecture), the executable for $arch"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The package names alone, one a line (versions and alternatives' bars dropped).
names=$(sed 's/([^)]*)//g; s/[,|]/\n/g' <<<"$depends" | tr -d ' ')
# The packages that hold the linked libraries, as dpkg knows them here.
needed=$("$objdump" -p "$build/tinta" | awk '$1 == "NEEDED" { print $2 }')
[ -n "$needed" ] || fail "no linked libraries found"
# One dpkg query for all of them: each answer line is "package[:arch][, ...]: /path/lib".
dpkg -S $(for lib in $needed; do echo "*/$lib"; done) 2>/dev/null | grep -v '^diversion' >"$work/owners.txt" || true
for lib in $needed; do
  owners=$(awk -v end="/$lib" 'substr($0, length($0) - length(end) + 1) == end' "$work/owners.txt" | sed 's/: .*//; s/:[a-z0-9]*//g; s/,/ /g' | tr ' ' '\n' | sort -u)
  [ -n "$owners" ] || fail "no package holds $lib"
  found=""
  for pkg in $owners; do
    if grep -qxF "$pkg" <<<"$names"; then found=$pkg; fi
  done
  [ -n "$found" ] || fail "$lib is in $owners, which the package does not depend on"
done

DESTDIR=$work/root "$cmake" --install "$build" --prefix /usr >/dev/null
(cd "$work/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort >"$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" >&2 || fail "the package's files are not the installed files"
echo "$(wc -l <"$work/packaged.txt") files, $(wc -w <<<"$needed") linked libraries covered"

if [ -n "$lintian" ]; then
  # lintian warns when run as root (as the test machines do); that line is not about the package.
  "$lintian" --info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.txt" >&2 || true
  if grep -E '^[EW]: |hardening-no-' "$work/lintian.txt" >&2; then fail "lintian finds fault with the package"; fi
  dpkg-deb -x "$deb" "$work/unpacked"
  for dir in "$build" "$source"; do
    real=$(cd "$dir" && pwd -P)
    if grep -aq -e "$real" -e "$dir" "$work/unpacked/usr/bin/tinta"; then fail "the executable holds the path $dir"; fi
  done
  echo "lintian: no error or warning"
fi
