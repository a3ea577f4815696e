#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds tavolin and runs every test: the normal build, the
# same tests under AddressSanitizer + UndefinedBehaviorSanitizer, a Clang build (with the
# tests that need no display), the fuzz targets for a short fixed time, and the Windows
# cross-builds (MinGW-w64): the 64-bit one runs its tests under Wine, the 32-bit one must
# compile and link. Every build here treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
step() { printf '\n=== %s\n' "$*"; }

step "build and test (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

step "build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVOLIN_SANITIZE=ON -DTAVOLIN_BENCH=OFF \
  -DTAVOLIN_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

step "Clang build (Release) and the tests that need no display"
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOLIN_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang --output-on-failure -j "$jobs" --label-exclude display

# The fuzz targets run a fixed time whatever the load, so they share the machine with the
# Windows cross-builds, which wait for nothing either; the timed tests run alone.
step "fuzz targets (libFuzzer with Clang, ASan + UBSan), 30 s each, beside the Windows builds"
mkdir -p build-fuzz
TAVOLIN_WERROR=ON tools/fuzz.sh 30 >build-fuzz/fuzz.log 2>&1 &
fuzz_pid=$!
trap 'kill "$fuzz_pid" 2>/dev/null || true' EXIT

step "Windows cross-build (MinGW-w64, x86_64)"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build-win -j "$jobs"

step "Windows cross-build (MinGW-w64, i686): the program, compiled and linked"
cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
cmake --build build-win32 -j "$jobs" --target tavolin

step "fuzz targets: results"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
cat build-fuzz/fuzz.log
[ "$fuzz_status" -eq 0 ] || exit "$fuzz_status"

step "Windows build under Wine (and the 32-bit file's resources)"
tools/test-wine.sh build-win build-win32/shell/tavolin.scr

step "all green"
