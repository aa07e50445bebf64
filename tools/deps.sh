#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (as root or with sudo).
# Usage: tools/deps.sh [run|test]
set -euo pipefail
what=${1:-run}
pkgs=(build-essential cmake pkg-config libsdl2-dev libcairo2-dev libpango1.0-dev librsvg2-dev
      libturbojpeg0-dev libjpeg62-turbo-dev libspng-dev libwebp-dev libheif-dev libexif-dev liblcms2-dev
      nlohmann-json3-dev fonts-dejavu-core)
if [ "$what" = test ]; then
  pkgs+=(xvfb xauth xdotool imagemagick libgtest-dev libgmock-dev libbenchmark-dev libopencv-dev librsvg2-bin
         desktop-file-utils appstream dpkg-dev file lintian)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
