#!/usr/bin/env bash
# Break start -> every break window exposed (and drawn), on two screens: runs
# davezor_shell_bench on a private two-monitor X server. Latencies suffer from a loaded
# machine: run it alone.
#
# usage: bench/break-expose.sh [shell-bench]   (default build/bench/bench/davezor_shell_bench)
set -euo pipefail
bench=$(realpath "${1:-build/bench/bench/davezor_shell_bench}")
. "$(dirname "$0")/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT
start_display 2
start_session_bus
home=$(bench_home)
# 0: no idle period at the end, only the break timings.
HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
  "$bench" 0
