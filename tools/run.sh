#!/usr/bin/env bash
# Installs what is missing, builds, and starts Mivolt.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh build
if [ -x build/mivolt ]; then
  exec build/mivolt "$@"
fi
echo "Built the Mivolt libraries. There is no main window yet, so there is no program to start."
