#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds tavolin and runs the screen saver ("/S").
# On the current display when there is one; otherwise on a virtual X server for a few
# seconds, saving a screenshot to screenshot.png before it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavolin
program="$PWD/build/shell/tavolin"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" /S
fi

seconds=${TAVOLIN_DEMO_SECONDS:-8}
tools/with-xvfb --screen 1024x768x24 -- bash -c '
  "$1" /S & pid=$!
  sleep "$2"
  import -window root "$3"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
' run "$program" "$seconds" "$PWD/screenshot.png"
echo "no display: ran on a virtual one for $seconds s; screenshot in $PWD/screenshot.png"
