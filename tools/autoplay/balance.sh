#!/bin/sh
# The game's balance, measured: GAMES autoplayed games of each game type, headless, each with its
# own seed and a fresh record, under the build given (the sanitizer build by default, so that a
# fault anywhere fails the run). Prints every game and, per type, the median rows cleared and how
# the stars spread; exits non-zero when any game ends with a fault.
#   tools/autoplay/balance.sh PROGRAM [GAMES] [OUTDIR]
# (ASSETS=DIR names the built assets when the program is not in its build tree.)
set -eu
program=$1
games=${2:-100}
out=${3:-build/autoplay}
# A classic game ends only when the stack tops out; it is cut after this many frames (1/60 s).
classic_frames=${CLASSIC_FRAMES:-36000}
# Level games may be cut too (LEVEL_FRAMES; none by default): a check for faults need not wait
# for every level's 3:00.
level_frames=${LEVEL_FRAMES:-0}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
rm -rf "$out"
mkdir -p "$out"
for type in 0 1 2 3; do
  seq 1 "$games" | sed "s/^/$type /"
done | OUT=$out PROGRAM=$program FRAMES=$classic_frames LFRAMES=$level_frames \
  xargs -P "$jobs" -n 2 sh -c '
  type=$1 seed=$2 out=$OUT program=$PROGRAM frames=$FRAMES
  dir=$out/t$type-s$seed
  mkdir -p "$dir"
  cap=""
  [ "$type" = 0 ] && cap="--frames $frames"
  [ "$type" != 0 ] && [ "$LFRAMES" -gt 0 ] && cap="--frames $LFRAMES"
  assets=""
  [ -n "${ASSETS:-}" ] && assets="--assets $ASSETS"
  if SDL_AUDIODRIVER=dummy "$program" --headless --autoplay --autoplay-type "$type" --games 1 \
       --seed "$seed" --data "$dir/data" $cap $assets >"$dir/log" 2>&1; then
    grep "^autoplay:" "$dir/log" >"$dir/result" || echo "autoplay: no game type $type" >"$dir/result"
  else
    echo "FAULT type $type seed $seed (see $dir/log)" >"$dir/result"
  fi
' sh || true
cat "$out"/*/result >"$out/results.txt"
faults=$(grep -c "^FAULT\|no game" "$out/results.txt" || true)
awk '
  /^autoplay:/ {
    for (i = 1; i <= NF; i++) { if ($i == "type") t = $(i + 1); if ($i == "rows") r = $(i + 1);
                                if ($i == "stars") s = $(i + 1) }
    n[t]++; rows[t, n[t]] = r; stars[t, s]++
    if ($0 ~ / unfinished /) cut[t]++
  }
  END {
    name[0] = "Classic"; name[1] = "Kids"; name[2] = "Speed"; name[3] = "Unblock"
    for (t = 0; t <= 3; t++) {
      if (!n[t]) continue
      # median of the rows cleared
      for (i = 1; i <= n[t]; i++) v[i] = rows[t, i] + 0
      for (i = 2; i <= n[t]; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
      m = (n[t] % 2) ? v[(n[t] + 1) / 2] : (v[n[t] / 2] + v[n[t] / 2 + 1]) / 2
      line = sprintf("%-8s %3d games  median rows %5.1f", name[t], n[t], m)
      if (t == 0) line = line sprintf("  (%d cut at the frame limit)", cut[t] + 0)
      else { line = line "  stars"; for (s = 0; s <= 5; s++) line = line sprintf(" %d:%d", s, stars[t, s] + 0) }
      print line
    }
  }' "$out/results.txt"
if [ "$faults" -gt 0 ]; then
  grep "^FAULT\|no game" "$out/results.txt" >&2
  echo "$faults game(s) ended with a fault" >&2
  exit 1
fi
