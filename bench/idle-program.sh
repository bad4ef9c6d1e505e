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
# Time on the CPU in nanoseconds, summed over the threads (exact, unlike the tick counts).
oncpu() { cat /proc/$pid/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
start=$(oncpu)
sleep "$seconds"
end=$(oncpu)
pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
rss=$(awk '/^Rss:/ { print $2 }' "/proc/$pid/smaps_rollup")
kill -TERM "$pid"
wait "$pid" || true
awk -v ns=$((end - start)) -v s="$seconds" -v pss="$pss" -v rss="$rss" 'BEGIN {
  cpu = ns / 1e9
  printf "program idle %d s in a focus period: PSS %.1f MB (RSS %.1f MB; target <= 30 MB), CPU %.3f s = %.2f CPU-s/hour (target <= 1.5)\n", s, pss / 1024, rss / 1024, cpu, cpu / s * 3600
}'
