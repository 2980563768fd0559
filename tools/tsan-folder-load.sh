#!/usr/bin/env bash
# Development script, not part of the test run: builds the folder-load tests
# under ThreadSanitizer into build-tsan/ and runs them over folders of several
# hundred files, with the tag mode and the view charset changed at every
# yield of the load (what a timer of the window does while files are read on
# worker threads). Any report fails the run.
#   tools/tsan-folder-load.sh [FILES]      (default 600)
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-600}
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVOLT_TSAN=ON -DMIVOLT_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target core_tests
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home LANG=C.UTF-8 MIVOLT_LOAD_FILES=$files \
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=4" \
  build-tsan/tests/core_tests --gtest_filter='FilesCollection*:*FolderLoad*:*Fill*:ReaderThreads*' --gtest_brief=1
echo "ThreadSanitizer: no report over $files files."
