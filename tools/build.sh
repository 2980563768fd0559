#!/usr/bin/env bash
# Configures and builds Mivolt into build/ (or the folder given as $1). Further
# arguments go to the configure step, e.g. -DMIVOLT_TESTS=OFF.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
