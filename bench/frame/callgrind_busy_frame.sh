#!/usr/bin/env bash
# Instructions of one frame of the busiest screen at 768 x 1280 drawn whole by our rasteriser,
# counted by callgrind: the frame benchmark runs once under valgrind, and the inclusive count of
# its whole-frame loop (`draw_whole_frames`, kept out of line for this) is divided by the
# number of frames it drew (update, draw list and rasterising, as the budget times them).
# Usage: bench/frame/callgrind_busy_frame.sh [build dir, default build/release]
set -euo pipefail
build=${1:-build/release}
work=$(mktemp -d /tmp/rainfold-busy-callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/out" \
  "$build/bench/frame/bench_frame" --benchmark_filter=BM_SoftwareFrameOfTheBusiestScreen \
  >"$work/log" 2>&1
frames=300  # kWholeFrames in frame_bench.cpp
callgrind_annotate --inclusive=yes "$work/out" 2>/dev/null |
  awk -v n="$frames" '/draw_whole_frames/ {gsub(",", "", $1); printf "busiest frame drawn whole at 768x1280: %.0f instructions per frame (mean of %d frames)\n", $1 / n, n; exit}'
