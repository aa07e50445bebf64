#!/usr/bin/env bash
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
