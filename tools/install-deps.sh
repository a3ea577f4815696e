#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing tavolin needs.
# Used by both commands of the README and by CI; safe to run again.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # the second compiler CI builds with (the fuzz targets too)
  clang
  # the platform layer: Xlib, XFixes, Xft/fontconfig, xkbcommon (key symbols' characters),
  # GLX/Mesa, GLU
  libx11-dev libxext-dev libxfixes-dev libxft-dev libfontconfig-dev libxkbcommon-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  # pictures and the password store
  libjpeg62-turbo-dev libcrypt-dev
  # tests and benchmarks (bench/ needs no library beyond those above); setxkbmap and the
  # keyboard layouts for the input tests
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils x11-xkb-utils xkb-data imagemagick fonts-liberation
  # the fuzz targets: libFuzzer and the sanitizer run-times of that Clang
  libclang-rt-14-dev
  # the Windows cross-builds (64 and 32 bits), and the Wine stage that runs the 64-bit one
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools googletest wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
