#!/usr/bin/env bash
# Start-up to the tray: from launching the program to
#   sni     its RegisterStatusNotifierItem call reaching the panel's watcher
#   xembed  its XEmbed tray icon mapped by the tray (no StatusNotifierWatcher on the bus)
# Each path is measured `runs` times on a warm cache (one unmeasured launch first); the
# median and the worst are printed. Latencies suffer from a loaded machine: run it alone.
#
# usage: bench/launch-tray.sh [program] [runs] [paths]
set -euo pipefail
program=$(realpath "${1:-build/bench/src/davezor}")
runs=${2:-5}
paths=${3:-"sni xembed"}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT

# Launches once and prints the milliseconds to the event, or "timeout".
one_launch() {
  local path=$1 log home ms=timeout i watcher
  log=$(mktemp "${TMPDIR:-/tmp}/davezor-launch.XXXXXX")
  if [ "$path" = sni ]; then
    dbus-monitor --session --profile "type='method_call',member='RegisterStatusNotifierItem'" \
      >"$log" 2>/dev/null &
  else
    /usr/bin/python3 "$here/lib/mapwatch.py" >"$log" 2>/dev/null &
  fi
  watcher=$!
  for i in $(seq 100); do [ -s "$log" ] && break; sleep 0.05; done
  sleep 0.2
  home=$(bench_home)
  BENCH_DESKTOP=$([ "$path" = sni ] && echo XFCE || echo openbox) bench_launch "$home" "$program"
  for i in $(seq 100); do
    if [ "$path" = sni ]; then
      t=$(awk '$1 == "mc" && $NF == "RegisterStatusNotifierItem" { split($2, a, "."); print a[1] a[2] "000"; exit }' "$log")
    else
      t=$(awk -v p="$BENCH_PID" '$1 == "MAP" && $4 == p { print $2; exit }' "$log")
    fi
    if [ -n "$t" ]; then ms=$(( (t - BENCH_T0) / 1000000 )); break; fi
    sleep 0.05
  done
  kill -TERM "$BENCH_PID" 2>/dev/null; wait "$BENCH_PID" 2>/dev/null || true
  kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null || true
  rm -f "$log"
  echo "$ms"
}

for path in $paths; do
  start_display 1
  start_session_bus
  if [ "$path" = sni ]; then start_sni_host; else start_xembed_tray; fi
  one_launch "$path" >/dev/null  # warms the page cache
  results=()
  for r in $(seq "$runs"); do results+=("$(one_launch "$path")"); sleep 1; done
  printf '%s\n' "${results[@]}" | sort -n | awk -v path="$path" -v all="${results[*]}" '
    { v[NR] = $1 } END {
      printf "%-6s launch -> %s: median %s ms, worst %s ms (target <= 300 ms; runs: %s)\n",
        path, path == "sni" ? "tray item registered" : "tray icon mapped",
        v[int((NR + 1) / 2)], v[NR], all }'
  bench_stop
  trap bench_stop EXIT
done
