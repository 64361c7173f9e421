#!/usr/bin/env bash
# run_fuzz.sh BINARY NAME SEEDS REGRESSIONS WORKDIR
# Fuzzes one target on its seeds and regression inputs for FUZZ_SECONDS seconds (10) or
# FUZZ_RUNS executions (unlimited), whichever ends first. Prints one line with executions
# and coverage; fails, showing the report, on any finding.
set -uo pipefail
bin=$1 name=$2 seeds=$3 regressions=$4 work=$5
seconds=${FUZZ_SECONDS:-10}
runs=${FUZZ_RUNS:--1}
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings" "$work/data"
log=$work/fuzz.log
dirs=("$work/corpus" "$seeds")
[ -d "$regressions" ] && dirs+=("$regressions")
cd "$work/data" || exit 1
# -close_fd_mask=3: the readers' own messages about bad lines would drown the output and
# slow the run; libFuzzer keeps its own copy of stderr for reports.
"$bin" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
  -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/findings/" "${dirs[@]}" \
  >"$log" 2>&1
status=$?
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
counters=$(sed -n 's/.*Loaded 1 modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -n 1)
findings=$(find "$work/findings" -type f | wc -l)
line="fuzz $name: ${execs:-0} executions, coverage ${cov:-0} of ${counters:-0} instrumented edges (${features:-0} features), corpus ${corpus:-0}, $findings findings"
echo "$line"
echo "$line" >"$work/summary.txt"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  echo "fuzz $name failed (status $status); the report:"
  tail -n 80 "$log"
  find "$work/findings" -type f -exec echo "finding kept as {}" \;
  exit 1
fi
