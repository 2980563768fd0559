#!/usr/bin/env bash
# Installs what is missing, builds, checks the layers and runs every test. GUI
# tests need a display: everything runs inside one Xvfb server, with a fresh HOME so that no test sees
# the user's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh build
# The model must stay below the windows: no GUI header, no GUI library.
./tools/check-layers.sh build
export LANG=C.UTF-8
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# The tag codecs read bytes from any file a user has: their tests also run
# under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMIVOLT_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target tags_tests
HOME=$home ASAN_OPTIONS=detect_leaks=0 build-sanitize/tests/tags_tests --gtest_brief=1

HOME=$home xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
