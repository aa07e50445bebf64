#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing need (as root or with sudo).
# Usage: tools/deps.sh [run|test|cross]
set -euo pipefail
what=${1:-run}
pkgs=(build-essential cmake pkg-config libsdl2-dev libcairo2-dev libpango1.0-dev librsvg2-dev
      libturbojpeg0-dev libjpeg62-turbo-dev libspng-dev libwebp-dev libheif-dev libexif-dev liblcms2-dev
      nlohmann-json3-dev fonts-dejavu-core)
if [ "$what" = test ]; then
  pkgs+=(xvfb xauth xdotool imagemagick libgtest-dev libgmock-dev libbenchmark-dev libopencv-dev librsvg2-bin
         desktop-file-utils appstream dpkg-dev file lintian)
fi
# The arm64 cross build: Debian's cross toolchain, qemu to run what it builds, and the arm64
# -dev packages of the libraries beside the amd64 ones (multiarch).
if [ "$what" = cross ]; then
  arm=(libsdl2-dev libcairo2-dev libpango1.0-dev librsvg2-dev libturbojpeg0-dev libjpeg62-turbo-dev
       libspng-dev libwebp-dev libheif-dev libexif-dev liblcms2-dev libgtest-dev libgmock-dev libbenchmark-dev)
  pkgs=(crossbuild-essential-arm64 qemu-user cmake pkg-config nlohmann-json3-dev dpkg-dev file
        "${arm[@]/%/:arm64}")
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    [ "$(id -u)" -ne 0 ] && sudo="sudo" || sudo=""
    $sudo dpkg --add-architecture arm64
  fi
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
