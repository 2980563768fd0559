#!/usr/bin/env bash
# Installs what is missing, builds the program alone and starts it. The tests
# and the benchmarks are left out: they are built by tools/test.sh into build/,
# and the program's own folder is build-run/.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh build-run -DMIVOLT_TESTS=OFF -DMIVOLT_BENCH=OFF
if [ -x build-run/mivolt ]; then
  exec build-run/mivolt "$@"
fi
echo "The build left no build-run/mivolt to start." >&2
exit 1
