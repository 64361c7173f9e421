#!/usr/bin/env bash
# Instructions per call of the placement search, counted by callgrind: one run of the search
# benchmark over the whole corpus, then the inclusive count of plan_once and route_once divided
# by their number of calls. Unlike the timings these numbers do not depend on the machine's load.
# Usage: bench/search/callgrind_counts.sh [build dir, default build/release]
set -euo pipefail
build=${1:-build/release}
out=$(mktemp /tmp/rainfold-search-callgrind.XXXXXX)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
  "$build/bench/search/bench_search" --benchmark_min_time=0.01 >/dev/null 2>&1
callgrind_annotate --inclusive=yes --tree=calling "$out" 2>/dev/null |
  awk '/=> .*(plan_once|route_once)\(/ {
         gsub(",", "", $1); n = $NF; gsub(/[(),x]/, "", n);
         name = ($0 ~ /plan_once/) ? "planner run (init, seach_all_pos, pack_all_pos)" : "route search (init, a_star, get_route)";
         ir[name] += $1; calls[name] += n }
       END { for (k in ir) printf "%-50s %9.0f instructions per call over %d calls\n", k, ir[k] / calls[k], calls[k] }'
