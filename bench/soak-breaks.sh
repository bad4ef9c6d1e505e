#!/usr/bin/env bash
# Memory over many breaks: the program on a short cycle (2 s of focus, 1 s breaks, every
# view of the cycle shown: heads-up card, capsule, dim pulse, break screen on every screen).
# After 10 and after 100 completed breaks the cycle is paused in a focus period (through
# the control interface) until the views and Qt Quick are gone, PSS is read, and the cycle
# goes on. Nothing should grow with use. PSS while the cycle runs is shown too.
#
# usage: bench/soak-breaks.sh [program] [breaks] [screens]
#   program default build/bench/src/davezor; breaks default 100; screens 1 or 2 (default 2)
set -euo pipefail
program=$(realpath "${1:-build/bench/src/davezor}")
breaks=${2:-100}
screens=${3:-2}
. "$(dirname "$0")/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT

start_display "$screens"
start_session_bus
home=$(bench_home)
# No input reaches this display, so nothing may take the lack of it as time away.
bench_config "$home" '{"focusSeconds":2,"breakSeconds":1,"pauseWhenIdle":false,
  "naturalBreakEnabled":false,"delayWhileTyping":false,"soundEnabled":false,
  "headsUpLeadSeconds":2,"floatingLeadSeconds":2}'
bench_launch "$home" "$program"
stats=$home/cfg/com.davezor.menubar/com.davezor.stats.v1

completed() {
  /usr/bin/python3 -c 'import json,sys
try: print(json.load(open(sys.argv[1]))["today"]["breaksCompleted"])
except Exception: print(0)' "$stats"
}

# Waits (bounded) until `n` breaks are done; prints the elapsed seconds.
wait_for() {
  local n=$1 limit=$(( $1 * 10 + 60 )) start=$SECONDS
  while [ "$(completed)" -lt "$n" ]; do
    kill -0 "$BENCH_PID" 2>/dev/null || { echo "program ended" >&2; cat "$home/program.log" >&2; exit 1; }
    [ $((SECONDS - start)) -gt $limit ] && { echo "no progress after $limit s" >&2; exit 1; }
    sleep 0.5
  done
}

control() {
  HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
    "$program" "$@" 2>/dev/null
}

# PSS (kB) with the cycle paused in a focus period, once the views and Qt Quick are gone.
quiet_pss() {
  local i
  for i in $(seq 100); do control status | grep -q '"phase": *"focus"' && break; sleep 0.1; done
  control toggle-pause >/dev/null
  sleep 25
  pss_kb "$BENCH_PID"
  control toggle-pause >/dev/null
}

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

wait_for 10
r10=$(pss_kb "$BENCH_PID")
p10=$(quiet_pss)
echo "after 10 breaks: PSS $(mb "$p10") MB paused (target <= 45 MB), $(mb "$r10") MB while running"
wait_for "$breaks"
rn=$(pss_kb "$BENCH_PID")
pn=$(quiet_pss)
echo "after $breaks breaks: PSS $(mb "$pn") MB paused, $(mb "$rn") MB while running;" \
  "$(awk -v a="$p10" -v b="$pn" 'BEGIN { printf "%+.1f", (b - a) / 1024 }') MB over the figure after 10 (target <= +5 MB)"
