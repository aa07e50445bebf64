#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds Tinta and starts it on the user's pictures folder
# (or the folder named by TINTA_GALLERY). Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTINTA_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build build/release -j"$(nproc)" --target tinta
exec build/release/tinta
