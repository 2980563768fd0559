#!/usr/bin/env bash
# Installs the build into a temporary prefix as `cmake --install` does for a
# user, checks that the program, its manual, the desktop entry and the icon land
# where a desktop looks for them, validates the entry, and starts the installed
# program (its window shows, Help opens the installed manual, it ends cleanly
# when closed). Run by ctest as the test "install"; needs a display
# (tools/test.sh runs everything under Xvfb).
#   tools/test-install.sh [BUILD_DIR]     (default: build)
# MIVOLT_INSTALL_SCREENSHOT=OUT.png keeps a picture of the installed program's window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for f in bin/mivolt share/mivolt/MivoltManual.html share/applications/mivolt.desktop \
         share/icons/hicolor/16x16/apps/mivolt.png share/icons/hicolor/48x48/apps/mivolt.png; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/mivolt" ] || fail "bin/mivolt is not executable"

entry=$prefix/share/applications/mivolt.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
# The entry names what was installed: its command in bin, its icon in the theme.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not in bin/"
[ -s "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is not in the icon theme"
for size in 16 48; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); sys.exit(d[:8]!=b"\x89PNG\r\n\x1a\n" or struct.unpack(">II",d[16:24])!=(int(sys.argv[2]),)*2)' \
    "$png" "$size" || fail "${size}x${size}/apps/$icon.png is no PNG of $size by $size pixels"
done

# The installed program, started as a user starts it.
log=$(mktemp)
if MIVOLT_INSTALL_PREFIX=$prefix LANG=${LANG:-C.UTF-8} NO_AT_BRIDGE=1 \
     "$build/tests/ui_tests" --gtest_filter='InstalledProgram.*' >"$log" 2>&1 \
   && grep -q '^\[  PASSED  \] 1 test' "$log"; then
  :
else
  cat "$log" >&2
  fail "the installed program did not start, show its window, open its manual and end cleanly"
fi
rm -f "$log"
[ $status -eq 0 ] && echo "install into a temporary prefix: ok"
exit $status
