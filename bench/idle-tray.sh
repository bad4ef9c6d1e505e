#!/usr/bin/env bash
# Idle cost of the program in a focus period with the default settings, on both tray paths:
#   sni     a panel whose tray hosts StatusNotifierItems (the label, tool tip and icon go over
#           D-Bus to the panel, which draws them)
#   xembed  an XEmbed tray and no StatusNotifierWatcher (the program draws its own tray icon)
# For each path: the program's CPU time (all threads), its context switches, its PSS, and the
# CPU time the X server spent over the same window beyond what it spends without the program.
# The pointer moves by one pixel every 30 s so the cycle is not paused for idleness.
#
# usage: bench/idle-tray.sh [program] [seconds] [paths]
#   program  default build/bench/src/davezor;  seconds  window length (default 120);
#   paths    "sni xembed" (default), or one of them
set -euo pipefail
program=$(realpath "${1:-build/bench/src/davezor}")
seconds=${2:-120}
paths=${3:-"sni xembed"}
. "$(dirname "$0")/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT

# X server CPU (ns) spent over `seconds` with whatever runs now.
x_window() {
  local x0 x1
  x0=$(oncpu_ns "$XPID"); sleep "$seconds"; x1=$(oncpu_ns "$XPID")
  echo $((x1 - x0))
}

for path in $paths; do
  start_display 1
  start_session_bus
  XPID=$(x_server_pid)
  case $path in
    sni) start_sni_host; desktop=XFCE ;;
    xembed) start_xembed_tray; desktop=openbox ;;
    *) echo "unknown path $path" >&2; exit 2 ;;
  esac
  bench_nudge 30
  sleep 5
  xbase=$(x_window)
  home=$(bench_home)
  BENCH_DESKTOP=$desktop bench_launch "$home" "$program"
  # Start-up work can leave pooled threads that end 30 s later; the counters below are summed
  # over live threads, so the window starts after them.
  sleep 40
  kill -0 "$BENCH_PID" || { cat "$home/program.log" >&2; exit 1; }
  c0=$(oncpu_ns "$BENCH_PID"); s0=$(ctxsw "$BENCH_PID"); x0=$(oncpu_ns "$XPID")
  sleep "$seconds"
  c1=$(oncpu_ns "$BENCH_PID"); s1=$(ctxsw "$BENCH_PID"); x1=$(oncpu_ns "$XPID")
  pss=$(pss_kb "$BENCH_PID")
  title=$(DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS HOME=$home XDG_CONFIG_HOME=$home/cfg \
    "$program" status 2>/dev/null | tr -d '\n' | sed -n 's/.*"menuBarText": *"\([^"]*\)".*/\1/p')
  awk -v path="$path" -v s="$seconds" -v c=$((c1 - c0)) -v w=$((s1 - s0)) -v x=$((x1 - x0)) \
      -v xb="$xbase" -v pss="$pss" -v t="$title" 'BEGIN {
    printf "%-6s program %.2f CPU-s/hour (target <= 1.5), %.2f wake-ups/s, PSS %.1f MB (target <= 30); X server +%.2f CPU-s/hour (target <= 0.3; %.2f with the program, %.2f without); label \"%s\"\n",
      path, c / 1e9 / s * 3600, w / s, pss / 1024, (x - xb) / 1e9 / s * 3600,
      x / 1e9 / s * 3600, xb / 1e9 / s * 3600, t
  }'
  bench_stop
  trap bench_stop EXIT
done
