#!/usr/bin/env bash
# Runs the benchmarks of tavolin against the floor program on virtual X servers (Xvfb, Mesa
# llvmpipe) and prints the table: start-up to the first picture frame, one redraw from the
# list at 1024x768 and 1920x1080, peak resident memory, and the CPU time of the idle
# animation, each with its target, then the details behind them. About two minutes.
#   bench/run.sh                   (build folder: build-bench, RelWithDebInfo)
# Environment: TAVOLIN_BENCH_BUILD (build folder), BENCH_STARTUP_RUNS (7), BENCH_REDRAWS (80),
# BENCH_REDRAW_RUNS (7), BENCH_IDLE_RUNS (2), BENCH_IDLE_WINDOW (5 seconds).
# The raw figures ("key=value") stay in <build>/bench/results/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVOLIN_BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVOLIN_BENCH=ON >/dev/null
cmake --build "$build" --target tavolin bench_frame_probe bench_floor bench_viewer bench_driver >/dev/null

results=$build/bench/results
rm -rf "$results"
mkdir -p "$results"
driver=$build/bench/bench_driver
programs=(--tavolin "$build/shell/tavolin" --floor "$build/bench/bench_floor"
          --viewer-bench "$build/bench/bench_viewer" --probe "$build/bench/libbench_frame_probe.so")
redraws=(--redraws "${BENCH_REDRAWS:-80}" --runs "${BENCH_REDRAW_RUNS:-7}")

{
  echo "machine.cores=$(nproc)"
  echo "machine.load_start=$(cut -d' ' -f1 /proc/loadavg)"
} >"$results/machine"

echo "redraws at 1920x1080 ..." >&2
"$root/tools/with-xvfb" --screen 1920x1080x24 -- \
  "$driver" redraw "${redraws[@]}" "${programs[@]}" >"$results/redraw-1920x1080"

echo "start-up, redraws and idle animation at 1024x768 ..." >&2
"$root/tools/with-xvfb" --screen 1024x768x24 -- bash -c '
  set -euo pipefail
  driver=$1 results=$2 redraws=$3 redraw_runs=$4
  shift 4
  "$driver" startup --runs "${BENCH_STARTUP_RUNS:-7}" "$@" >"$results/startup"
  "$driver" redraw --redraws "$redraws" --runs "$redraw_runs" "$@" >"$results/redraw-1024x768"
  "$driver" idle --runs "${BENCH_IDLE_RUNS:-2}" --window "${BENCH_IDLE_WINDOW:-5}" "$@" >"$results/idle"
' bench "$driver" "$results" "${BENCH_REDRAWS:-80}" "${BENCH_REDRAW_RUNS:-7}" "${programs[@]}"

echo "machine.load_end=$(cut -d' ' -f1 /proc/loadavg)" >>"$results/machine"
echo >&2
"$driver" report "$results"/*
echo "raw figures: $results" >&2
