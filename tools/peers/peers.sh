#!/usr/bin/env bash
# Rainfold beside its peers: ltris and quadrapassel idle on their menus next to Rainfold idle
# on its title, all under one Xvfb server, for a number of rounds. Each round starts the three
# one after the other (timing each one's first frame), lets them settle, then reads the CPU time
# each spends over the idle period and its resident memory at the end.
#
#   peers.sh [--rounds N] [--idle SECONDS] [--window WxH] [--busy] [--raw] BUILD_DIR
#            [-- RAINFOLD_ARGS...]
#
# --busy measures the busiest screens instead of the menus: bench/peers' rainfold-busy-play
# (an Unblock game with its board nearly full, ghosts, rising rows and particles) in the window,
# ltris playing its demo and quadrapassel a game, both started by input (clicks on their menus)
# once their first frame shows.
#
# Prints a table with the median of the rounds and the ratios Rainfold / ltris; with --raw,
# one line per program and round: "round <n> <program> cpu <percent> rss_mb <MB> first_ms <ms>".
set -euo pipefail

rounds=3 idle=20 window=450x800 raw=0 busy=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --raw) raw=1; shift ;;
    --busy) busy=1; shift ;;
    --) break ;;
    -*) echo "peers.sh: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
[[ "${1:-}" == "--" ]] && shift
extra=("$@")
: "${build:?usage: peers.sh [options] BUILD_DIR [-- RAINFOLD_ARGS...]}"
build=$(cd "$build" && pwd)
rainfold=$build/app/rainfold
[[ $busy == 1 ]] && rainfold=$build/bench/peers/rainfold-busy-play
watch=$build/tools/peers/rainfold-framewatch
for tool in "$rainfold" "$watch" /usr/games/ltris /usr/games/quadrapassel /usr/bin/Xvfb /usr/bin/xdotool; do
  [[ -x "$tool" ]] || { echo "peers.sh: $tool is missing (make peers installs the peers)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
pids=()
finish() {
  for p in "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done
  sleep 0.3
  for p in "${pids[@]}"; do kill -KILL -- "-$p" 2>/dev/null || true; done
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A display number nobody uses.
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "peers.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 2400x1920x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
unset WAYLAND_DISPLAY  # every program on this X server, also on a Wayland desktop
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# Every program gets an empty home and data folder: no saved settings, first start.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache RAINFOLD_DATA_DIR=$work/rainfold-data
mkdir -p "$HOME" "$RAINFOLD_DATA_DIR"
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mb() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo 0; }
# The process that does the work: the started one, or the child it runs (a wrapper script).
main_pid() {
  local p=$1 child
  child=$(pgrep -P "$p" | head -1 || true)
  [[ -n "$child" ]] && echo "$child" || echo "$p"
}

# The peers' windows stand apart from Rainfold's, right of it, so that a click meant for one
# reaches it; `start_playing` starts the demo or the game by clicking as a player would.
place_window() {
  local pid=$1 x=$2 y=$3 w
  for _ in $(seq 1 50); do
    w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
    [[ -n "$w" ]] && break
    sleep 0.1
  done
  [[ -n "$w" ]] && xdotool windowmove "$w" "$x" "$y" 2>/dev/null
  echo "$w"
}
# A click where a player would click: the pointer rests there first, as menus that select
# under the pointer need.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" 2>/dev/null; sleep 0.3
  xdotool click 1 2>/dev/null; sleep 0.5
}
start_playing() {
  local name=$1 window=$2
  [[ -n "$window" ]] || return 0
  sleep 0.5
  case $name in
    # Its menu: New Game, then Start Game (the game it starts is its demo).
    ltris) click_at "$window" 160 267; click_at "$window" 160 230 ;;
    quadrapassel) click_at "$window" 492 533 ;;  # the play button under the next piece
  esac
}

names=(rainfold ltris quadrapassel)
declare -A first cpu rss
for round in $(seq 1 "$rounds"); do
  pids=()
  declare -A pid_of=()
  for name in "${names[@]}"; do
    case $name in
      rainfold) cmd=("$rainfold" --window "$window" "${extra[@]}") ;;
      ltris) cmd=(/usr/games/ltris) ;;
      quadrapassel) cmd=(/usr/games/quadrapassel) ;;
    esac
    line=$("$watch" --timeout 15 -- "${cmd[@]}" 2>>"$work/$name.log" </dev/null || true)
    pid=$(awk '{print $4}' <<<"$line")
    ms=$(awk '{print $2}' <<<"$line")
    [[ -n "$pid" ]] && pids+=("$pid")
    pid_of[$name]=${pid:-0}
    first[$name,$round]=${ms:-none}
    if [[ -n "$pid" && $name != rainfold ]]; then
      x=$(( ${window%x*} + 20 )) y=$([[ $name == ltris ]] && echo 0 || echo 600)
      w=$(place_window "$(main_pid "$pid")" "$x" "$y")
      [[ $busy == 1 ]] && start_playing "$name" "$w"
    fi
  done
  sleep 2  # past start-up work: fonts, caches, the first music buffers
  declare -A start_ticks=()
  for name in "${names[@]}"; do start_ticks[$name]=$(cpu_ticks "$(main_pid "${pid_of[$name]}")"); done
  sleep "$idle"
  for name in "${names[@]}"; do
    p=$(main_pid "${pid_of[$name]}")
    end=$(cpu_ticks "$p")
    cpu[$name,$round]=$(awk -v a="${start_ticks[$name]}" -v b="$end" -v t="$ticks" -v s="$idle" \
      'BEGIN {printf "%.1f", (b - a) * 100 / t / s}')
    rss[$name,$round]=$(rss_mb "$p")
    if [[ $raw == 1 ]]; then
      echo "round $round $name cpu ${cpu[$name,$round]} rss_mb ${rss[$name,$round]} first_ms ${first[$name,$round]}"
    fi
  done
  for p in "${pids[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -KILL -- "-$p" 2>/dev/null || true; done
  pids=()
done

[[ $raw == 1 ]] && exit 0

median() { tr ' ' '\n' | grep -v '^none$' | sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "none"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
declare -A med
for name in "${names[@]}"; do
  for what in cpu rss first; do
    vals=""
    for round in $(seq 1 "$rounds"); do
      case $what in cpu) v=${cpu[$name,$round]} ;; rss) v=${rss[$name,$round]} ;; first) v=${first[$name,$round]} ;; esac
      vals="$vals $v"
    done
    med[$name,$what]=$(echo $vals | median)
  done
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "none" || b == "none" || b + 0 == 0) print "-"; else printf "%.2f", a / b}'; }
if [[ $busy == 1 ]]; then
  echo "Busy for ${idle} s under one Xvfb: Rainfold on the busy play screen at ${window}, ltris's demo, a quadrapassel game; median of ${rounds} rounds"
else
  echo "Idle on the menu for ${idle} s under one Xvfb, Rainfold on its title at ${window}; median of ${rounds} rounds"
fi
printf '%-14s %10s %12s %16s\n' program "CPU %" "resident MB" "first frame ms"
for name in "${names[@]}"; do
  printf '%-14s %10s %12s %16s\n' "$name" "${med[$name,cpu]}" "${med[$name,rss]}" "${med[$name,first]}"
done
printf '%-14s %10s %12s %16s\n' "rainfold/ltris" "$(ratio "${med[rainfold,cpu]}" "${med[ltris,cpu]}")" \
  "$(ratio "${med[rainfold,rss]}" "${med[ltris,rss]}")" "$(ratio "${med[rainfold,first]}" "${med[ltris,first]}")"
