#!/usr/bin/env bash
# Instructions of one frame of the busiest screen drawn whole by our rasteriser at 768 x 1280,
# 1080 x 1920 and 1440 x 2560, counted by callgrind: the frame benchmark's sizes run once under
# valgrind, and the inclusive count of each size's whole-frame rounds (`whole_frames_at<W, H>`,
# kept out of line for this) is divided by the number of frames they drew (update, draw list
# and rasterising, as the budgets time them; the start of each round's game is outside).
# Usage: bench/frame/callgrind_busy_frame.sh [build dir, default build/release]
set -euo pipefail
build=${1:-build/release}
work=$(mktemp -d /tmp/rainfold-busy-callgrind.XXXXXX)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/out" \
  "$build/bench/frame/bench_frame" --benchmark_filter=BM_BusiestFrameWholeAtEverySize \
  >"$work/log" 2>&1
frames=300  # kRounds * kFramesARound in frame_bench.cpp
callgrind_annotate --inclusive=yes "$work/out" 2>/dev/null |
  awk -v n="$frames" '$1 ~ /^[0-9,]+$/ && /::whole_frames_at</ && !seen[$0]++ {
    count = $1; gsub(",", "", count)
    size = $0; sub(/.*whole_frames_at</, "", size); sub(/>.*/, "", size); sub(/, */, "x", size)
    printf "busiest frame drawn whole at %s: %.0f instructions per frame (mean of %d frames)\n", size, count / n, n }'
