#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs them side by side, each for a fixed time on a copy of its seed corpus; fails on any
# finding (crash, sanitizer report, leak, time-out, memory beyond the limit).
#   tools/fuzz.sh [seconds per target, default 30] [target...]
# The inputs that fail are kept in build-fuzz/findings/<target>/, the logs beside them.
# TAVOLIN_WERROR=ON makes the build's warnings errors, as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" \
  -DTAVOLIN_FUZZ=ON -DTAVOLIN_BENCH=OFF -DTAVOLIN_WERROR="${TAVOLIN_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(picture_fuzz texture_bitmap_fuzz regedit4_fuzz val_fuzz command_line_fuzz drive_c_fuzz)
fi

rm -rf "$build/findings" "$build/corpus"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp fuzz/corpus/"$target"/* "$corpus"/
  # Each target alone on its seeds' copy; new inputs go to the copy, the seeds stay as they are.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$findings/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$target/log")
    printf '%-22s %10s runs, no finding\n' "$target" "${runs:-?}"
  else
    failed=1
    printf '%-22s FINDING, see %s\n' "$target" "$build/findings/$target/"
    tail -n 40 "$build/findings/$target/log"
  fi
done
exit $failed
