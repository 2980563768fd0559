#!/usr/bin/env bash
# Development script: a picture of the main window with FOLDER loaded and the
# "Tag 2" pane open, taken under Xvfb on a screen of SIZE (1280x1024 unless
# given) that the window fills, with a fresh settings folder, saved as OUT.png.
#   tools/screenshot.sh FOLDER OUT.png [SIZE]
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 FOLDER OUT.png [WIDTHxHEIGHT]" >&2
  exit 2
fi
folder=$(realpath "$1")
out=$(realpath -m "$2")
size=${3:-1280x1024}
if ! [[ $size =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "$0: the size is WIDTHxHEIGHT, not $size" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j3 --target ui_tests >/dev/null
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home LANG=C.UTF-8 NO_AT_BRIDGE=1 MIVOLT_SCREENSHOT_FOLDER=$folder MIVOLT_SCREENSHOT_OUT=$out \
  xvfb-run -a -s "-screen 0 ${size}x24" build/tests/ui_tests \
  --gtest_filter='MainWindowScreenshot.*' --gtest_brief=1
echo "$out"
