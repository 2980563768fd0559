#!/usr/bin/env bash
# Development script: a picture of the main window with FOLDER loaded, taken
# under Xvfb with a fresh settings folder, saved as OUT.png.
#   tools/screenshot.sh FOLDER OUT.png
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 FOLDER OUT.png" >&2
  exit 2
fi
folder=$(realpath "$1")
out=$(realpath -m "$2")
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j3 --target ui_tests >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home LANG=C.UTF-8 NO_AT_BRIDGE=1 MIVOLT_SCREENSHOT_FOLDER=$folder MIVOLT_SCREENSHOT_OUT=$out \
  xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/ui_tests \
  --gtest_filter='MainWindowScreenshot.*' --gtest_brief=1
echo "$out"
