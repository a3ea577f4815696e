#!/usr/bin/env bash
# Runs the benchmarks on virtual screens and prints the viewer's figures beside the floor's.
#   bench/run.sh [build folder]     (default: build)
# Start-up and memory: `tavolin /S` and the floor, each started 5 times by the probe, median.
# Redraw: one RedrawFromList against one replay of the floor, at 1024x768 and 1920x1080.
# Idle animation: CPU seconds per second at 1024x768 while the view turns, against the floor
# replaying at 64 frames a second. Redraw and animation are also compared with the floor on
# the viewer's framebuffer (alpha and stencil beside depth, as its pixel format gets).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
probe=$build/bench/tavolin_probe
floor=$build/bench/tavolin_floor
viewer=$build/shell/tavolin
drive_c=$(mktemp -d)
trap 'rm -rf "$drive_c"' EXIT
export TAVOLIN_DRIVE_C=$drive_c

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
field() { awk -v k="$1" '$1 == k || $2 == k { print $NF }'; }

on_screen() { local size=$1; shift; tools/with-xvfb --screen "${size}x24" -- "$@"; }

startup() {  # program [args]: median first-frame ms and peak MiB over 5 runs
  local frames=() peaks=()
  for _ in 1 2 3 4 5; do
    local out
    out=$(on_screen 1024x768 "$probe" startup 1.5 "$@")
    frames+=("$(field first_frame_ms <<<"$out")")
    peaks+=("$(field peak_rss_mib <<<"$out")")
  done
  printf '%s %s\n' "$(printf '%s\n' "${frames[@]}" | median)" "$(printf '%s\n' "${peaks[@]}" | median)"
}

read -r viewer_start viewer_peak < <(startup "$viewer" /S)
read -r floor_start floor_peak < <(startup "$floor" show)

parts_viewer_1024=$(on_screen 1024x768 "$build/bench/tavolin_viewer_bench" 10)
parts_floor_1024=$(on_screen 1024x768 "$floor" parts 10)
parts_viewer_1920=$(on_screen 1920x1080 "$build/bench/tavolin_viewer_bench" 10)
parts_floor_1920=$(on_screen 1920x1080 "$floor" parts 10)
parts_floor_s_1024=$(on_screen 1024x768 "$floor" parts 10 stencil)
parts_floor_s_1920=$(on_screen 1920x1080 "$floor" parts 10 stencil)

cpu_viewer=$(on_screen 1024x768 "$probe" cpu 6 10 "$viewer" /S | field cpu_seconds_per_second)
cpu_floor=$(on_screen 1024x768 "$probe" cpu 3 10 "$floor" animate | field cpu_seconds_per_second)
cpu_floor_s=$(on_screen 1024x768 "$probe" cpu 3 10 "$floor" animate stencil | field cpu_seconds_per_second)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== start-up to the first presented frame, 1024x768 (median of 5)"
printf '  viewer %8.1f ms   floor %8.1f ms   ratio %s (target <= 1.3)\n' "$viewer_start" "$floor_start" \
  "$(ratio "$viewer_start" "$floor_start")"
echo "   parts, viewer (in process, 1024x768):"
grep -E "decode|save|read_back|upload|texture_load|paint|show" <<<"$parts_viewer_1024" | sed 's/^viewer /     /'
echo "   parts, floor:"
grep -E "decode|upload|list" <<<"$parts_floor_1024" | sed 's/^floor /     /'
echo "== peak resident memory (median of 5)"
printf '  viewer %8.1f MiB  floor %8.1f MiB  difference %.1f MiB (target <= 16)\n' "$viewer_peak" "$floor_peak" \
  "$(awk -v a="$viewer_peak" -v b="$floor_peak" 'BEGIN { print a - b }')"
for size in 1024 1920; do
  v=$(eval echo "\"\$parts_viewer_$size\"" | field redraw_ms)
  f=$(eval echo "\"\$parts_floor_$size\"" | field redraw_ms)
  fs=$(eval echo "\"\$parts_floor_s_$size\"" | field redraw_ms)
  echo "== one RedrawFromList at $( [ $size = 1024 ] && echo 1024x768 || echo 1920x1080 ) (median of 40)"
  printf '  viewer %8.3f ms   floor %8.3f ms   ratio %s (target <= 1.1)\n' "$v" "$f" "$(ratio "$v" "$f")"
  printf '                      floor on the viewer'"'"'s framebuffer %8.3f ms   ratio %s\n' "$fs" "$(ratio "$v" "$fs")"
done
echo "== idle animation, CPU seconds per second at 1024x768"
printf '  viewer %8.4f      floor %8.4f      ratio %s (target <= 1.1)\n' "$cpu_viewer" "$cpu_floor" \
  "$(ratio "$cpu_viewer" "$cpu_floor")"
printf '                      floor on the viewer'"'"'s framebuffer %8.4f   ratio %s\n' "$cpu_floor_s" \
  "$(ratio "$cpu_viewer" "$cpu_floor_s")"
