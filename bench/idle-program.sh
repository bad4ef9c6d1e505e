#!/usr/bin/env bash
# Memory and CPU of the built program idling in a focus period for two minutes, from
# /proc/PID/stat and /proc/PID/smaps_rollup. Usage: bench/idle-program.sh [program] [seconds]
# Needs a display (DISPLAY); uses a temporary home with the default 20-minute focus.
set -euo pipefail
program=${1:-build/bench/src/davezor}
seconds=${2:-120}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_DATA_HOME=$home/data "$program" &
pid=$!
sleep 10
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
start=$(ticks)
sleep "$seconds"
end=$(ticks)
pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
rss=$(awk '/^Rss:/ { print $2 }' "/proc/$pid/smaps_rollup")
kill -TERM "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" -v pss="$pss" -v rss="$rss" 'BEGIN {
  cpu = t / hz
  printf "program idle %d s in a focus period: PSS %.1f MB (RSS %.1f MB; target <= 30 MB), CPU %.2f s = %.2f CPU-s/hour (target <= 1.5)\n", s, pss / 1024, rss / 1024, cpu, cpu / s * 3600
}'
