#!/usr/bin/env bash
# Instructions of one title frame in the headless software path, counted by callgrind: the
# program runs headless at the default 450 x 800 window for 120 and for 420 frames, and the
# difference of the two totals divided by 300 is the cost of a steady title frame (update,
# draw-list building, rasterising and presenting), start-up and shut-down cancelling out.
# Usage: bench/frame/callgrind_title_frame.sh [build dir, default build/release] [WxH]
set -euo pipefail
build=${1:-build/release}
window=${2:-450x800}
work=$(mktemp -d /tmp/rainfold-frame-callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT
total() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out.$1" \
    "$build/app/rainfold" --headless --window "$window" --frames "$1" --data "$work/data" \
    >/dev/null 2>&1
  callgrind_annotate "$work/out.$1" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
}
short=$(total 120)
long=$(total 420)
awk -v a="$short" -v b="$long" -v w="$window" \
  'BEGIN {printf "title frame at %s: %.0f instructions per frame (steady, mean of 300 frames)\n", w, (b - a) / 300}'
