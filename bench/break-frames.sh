#!/usr/bin/env bash
# What a break costs while it is on screen, on two 1920x1080 screens: frames each break
# window repaints per second and how much of the window each frame covers (X DAMAGE, from
# bench/lib/damagewatch.py), and the program's CPU time per second of break. The countdown
# changes once a second, so about one frame a second per window is the floor.
#
# usage: bench/break-frames.sh [program] [seconds]   (program default build/bench/src/davezor)
set -euo pipefail
program=$(realpath "${1:-build/bench/src/davezor}")
seconds=${2:-10}
. "$(dirname "$0")/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT
start_display 2
start_session_bus
home=$(bench_home)
# A long break, so that the whole measurement falls inside it; no idle pause on this display.
bench_config "$home" '{"breakSeconds":120,"pauseWhenIdle":false,"soundEnabled":false,
  "naturalBreakEnabled":false}'
bench_launch "$home" "$program"
control() {
  HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
    "$program" "$@" 2>/dev/null
}
for _ in $(seq 100); do control status >/dev/null && break; sleep 0.1; done
control toggle-break >/dev/null
# Past the entrance (half a second of fade and scale).
for _ in $(seq 100); do control status | grep -q '"phase": *"break"' && break; sleep 0.1; done
sleep 2
before=$(oncpu_ns "$BENCH_PID")
report=$(/usr/bin/python3 "$BENCH_HERE/lib/damagewatch.py" "$seconds" "$BENCH_PID")
after=$(oncpu_ns "$BENCH_PID")
echo "$report"
awk -v ns=$((after - before)) -v s="$seconds" 'BEGIN {
  printf "break on two screens: CPU %.1f ms per second of break\n", ns / 1e6 / s
}'
echo "$report" | awk '/^TOTAL/ { split($2, f, "="); printf "frames per second, both windows: %s (target: about 2, one per window and second)\n", f[2] }'
