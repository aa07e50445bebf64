#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds Tinta with its tests and runs every test; then builds it again
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test there too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
jobs=$(nproc)
# The tests read their test images from here (the checkout's own unless set).
export TINTA_FIXTURES=${TINTA_FIXTURES:-$PWD/tests/fixtures}
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 600

# Sanitizers: any report ends the process with an error, so it fails its test. Leaks are
# checked at exit; tests/lsan.supp names the few caches that system libraries keep for good.
# The end-to-end tests (label e2e) start the app under Xvfb and are covered by the first stage.
# The options are set before the build too: listing the tests runs each test binary.
echo "== sanitizer build (build/asan) =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# The SDL host's tests draw with SDL's software renderer and without EGL here: the GL drivers
# that SDL would load keep caches that are reported as leaks once SDL unloads them at exit.
export SDL_RENDER_DRIVER=software SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTA_SANITIZE=ON >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 1200 -LE e2e

# ---- arm64: cross-built with Debian's cross toolchain and arm64 libraries, run under qemu-user.
# The engine, codec and app suites run, each test program whole in one
# process (a process per test would start qemu and the app some 600 times); the kernels' program
# prints which vector rows it compared with the scalar ones and fails if none ran. The package
# test makes the arm64 .deb with its dependencies from the arm64 libraries.
echo "== arm64 cross build (build/arm64) =="
bash tools/deps.sh cross
# The package needs the app alone: its install does not first build everything else.
cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
arm64_programs=(engine/renderer/engine_renderer_kernels_tests engine/renderer/engine_renderer_tests
  engine/engine_{geometry,node,stage,clip,scene,scene_bounds,scene_seeds}_tests platform/codecs/codecs_tests
  app/{app_color_adjustment,app_gallery_flow,app_manual_adjust,app_shell,collage,color_effects,fx_screen,layers,look_screens,photo_gestures,preset_clips,strip}_tests)
# Only what runs here is built (and the app, for its package): the tools and the other suites
# are the native build's.
cmake --build build/arm64 -j"$jobs" --target tinta "${arm64_programs[@]##*/}"
mkdir -p build/arm64/qemu-logs
arm64_run() {
  local log=build/arm64/qemu-logs/$(basename "$1").log
  if SDL_VIDEODRIVER=dummy timeout 900 qemu-aarch64 -L / "build/arm64/tests/$1" >"$log" 2>&1; then
    echo "arm64 ok: $1 ($(grep -E '^\[==========\] .* ran' "$log" | sed 's/.*\] //'))"
  else
    echo "arm64 FAILED: $1 (see $log)"; grep -E '^\[  FAILED  \]' "$log" | sort -u; return 1
  fi
}
export -f arm64_run
printf '%s\n' "${arm64_programs[@]}" | xargs -P"$jobs" -I{} bash -c 'arm64_run {}'
grep -h '^\[ targets' build/arm64/qemu-logs/engine_renderer_kernels_tests.log
ctest --test-dir build/arm64 --output-on-failure -R '^deb_package$'
