#!/usr/bin/env bash
# The Wine stage of the tests: runs the Windows build (build-win, made by tools/test.sh)
# under Wine on a virtual X server of its own, in a fresh Wine prefix in a temporary folder:
# the Windows-side GoogleTest program, then the program itself (tests/wine/program_test.sh),
# which also checks the resources of further .scr files given (the 32-bit one).
#   tools/test-wine.sh [build-win [other.scr ...]]   (paths from the repository's root)
# Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-win}
[ $# -gt 0 ] && shift

if [ -z "${TAVOLIN_WINE_ON_XVFB:-}" ]; then
  # Again, on an X server of its own.
  exec env TAVOLIN_WINE_ON_XVFB=1 tools/with-xvfb --screen 1024x768x24 --dpi 96 -- "$0" "$build" "$@"
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/tavolin-wineprefix.XXXXXX")
export WINEPREFIX=$prefix/wine WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install is asked for.
export WINEDLLOVERRIDES="mscoree,mshtml="
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap finish EXIT

start=$SECONDS
echo "Wine prefix ($(wine --version))"
wineboot -i >/dev/null 2>&1
wineserver -w

echo "Windows-side tests (tavolin_wine_test.exe)"
if ! wine "$build/tests/wine/tavolin_wine_test.exe" 2>/dev/null | tr -d '\r'; then
  echo "Windows-side tests failed"
  exit 1
fi

echo "The program under Wine"
tests/wine/program_test.sh "$build" "$@"
echo "Wine stage: $((SECONDS - start)) s"
