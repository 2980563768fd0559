#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. GUI tests need a display:
# everything runs inside one Xvfb server, with a fresh HOME so that no test sees
# the user's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh build
export LANG=C.UTF-8
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
