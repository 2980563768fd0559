#!/usr/bin/env bash
# Installs what is missing, builds, and starts Mivolt.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh build
if [ -x build/mivolt ]; then
  exec build/mivolt "$@"
fi
echo "The build left no build/mivolt to start." >&2
exit 1
