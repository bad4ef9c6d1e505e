#!/usr/bin/env bash
# Memory over a day of breaks, on two 1080p screens: the program on a short cycle (4 s of
# focus, 2 s breaks, every view shown: heads-up card, capsule, dim pulse, break screen on
# both screens). PSS and RSS are read at the moments a user lives with:
#   idle before the first break, 60 s after each of the first three breaks,
#   60 s after the 10th and after the 100th.
# For each reading the cycle is paused in a focus period (through the control interface),
# 60 s pass with nothing on screen, the figures are read, and the cycle goes on.
# The pause itself shows nothing. The peers are not run here: their harness samples one idle
# window per program and drives no break cycle, and their own cycles are not set up short.
# PSS splits pages shared with other processes: on a shared machine compare RSS across runs.
#
# usage: bench/memory-day.sh [program] [breaks]
#   program default build/bench/src/davezor; breaks default 100
# env: DAY_SMAPS=DIR keeps smaps of each moment in DIR (for finding what holds memory);
#      DAY_AFTER=SECONDS instead of 60.
set -euo pipefail
program=$(realpath "${1:-build/bench/src/davezor}")
breaks=${2:-100}
after=${DAY_AFTER:-60}
smaps_dir=${DAY_SMAPS:-}
. "$(dirname "$0")/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT

start_display 2
start_session_bus
home=$(bench_home)
# No input reaches this display, so nothing may take the lack of it as time away. The
# heads-up comes 2 s after the start, which leaves time to pause before anything shows.
bench_config "$home" '{"focusSeconds":4,"breakSeconds":2,"pauseWhenIdle":false,
  "naturalBreakEnabled":false,"delayWhileTyping":false,"soundEnabled":false,
  "headsUpLeadSeconds":2,"floatingLeadSeconds":2}'
stats=$home/cfg/com.davezor.menubar/com.davezor.stats.v1

control() {
  HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
    "$program" "$@" 2>/dev/null
}

completed() {
  /usr/bin/python3 -c 'import json,sys
try: print(json.load(open(sys.argv[1]))["today"]["breaksCompleted"])
except Exception: print(0)' "$stats"
}

# Waits (bounded) until `n` breaks are done.
wait_for() {
  local n=$1 limit=$(($1 * 15 + 60)) start=$SECONDS
  while [ "$(completed)" -lt "$n" ]; do
    kill -0 "$BENCH_PID" 2>/dev/null || { echo "program ended" >&2; cat "$home/program.log" >&2; exit 1; }
    [ $((SECONDS - start)) -gt $limit ] && { echo "no progress after $limit s" >&2; exit 1; }
    sleep 0.2
  done
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# pause_in_focus: pauses the cycle once it is in a focus period.
pause_in_focus() {
  local i
  for i in $(seq 200); do control status | grep -q '"phase": *"focus"' && break; sleep 0.05; done
  control toggle-pause >/dev/null
}

# reading NAME: `after` seconds paused, then one table row; the cycle goes on.
declare -A pss
reading() {
  local name=$1 p r
  sleep "$after"
  p=$(pss_kb "$BENCH_PID") r=$(rss_kb "$BENCH_PID")
  pss[$name]=$p
  [ -n "$smaps_dir" ] && mkdir -p "$smaps_dir" && cp "/proc/$BENCH_PID/smaps" "$smaps_dir/$name.smaps"
  printf '%-28s PSS %6s MB   RSS %6s MB\n' "$name" "$(mb "$p")" "$(mb "$r")"
  control toggle-pause >/dev/null
}

bench_launch "$home" "$program"
for i in $(seq 100); do control status >/dev/null && break; sleep 0.02; done
control toggle-pause >/dev/null
[ "$(completed)" -eq 0 ] || { echo "a break came before the pause" >&2; exit 1; }
echo "Davezor alone (no peers in this mode), two 1080p screens, ${after} s after each moment (cycle paused):"
reading "before the first break"
for n in 1 2 3 10 "$breaks"; do
  wait_for "$n"
  pause_in_focus
  reading "after break $n"
done

base=${pss[before the first break]}
worst=0
for n in 1 2 3 10 "$breaks"; do
  v=${pss[after break $n]}
  [ "$v" -gt "$worst" ] && worst=$v
done
echo "worst after a break: $(mb "$worst") MB (target <= 35 MB)," \
  "$(awk -v a="$base" -v b="$worst" 'BEGIN { printf "%+.1f", (b - a) / 1024 }') MB over idle" \
  "(target <= +5 MB plus what is kept for the next break)"
echo "after $breaks breaks:" \
  "$(awk -v a="${pss[after break 10]}" -v b="${pss[after break $breaks]}" \
    'BEGIN { printf "%+.1f", (b - a) / 1024 }') MB over the figure after 10 (target <= +5 MB)"
