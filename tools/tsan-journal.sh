#!/usr/bin/env bash
# Development script, not part of the test run: builds the save journal's
# tests under ThreadSanitizer into build-tsan/ and runs them: the listings,
# the 30-day looks on their own thread, the settling of a group's records by
# a folder load's reader threads, "Save all" and the replacement notes. Any
# report fails the run.
#   tools/tsan-journal.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVOLT_TSAN=ON -DMIVOLT_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target tags_tests core_tests
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home LANG=C.UTF-8 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=4"
build-tsan/tests/tags_tests --gtest_brief=1 \
  --gtest_filter='SaveJournal*:MP3FileAtomic*:ReplacementRecord*:SaveBatch*:MP3FileHostile*:FilePaths*'
build-tsan/tests/core_tests --gtest_brief=1 --gtest_filter='FilesCollection*'
echo "ThreadSanitizer: no report in the journal's tests."
