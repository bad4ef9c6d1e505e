#!/usr/bin/env bash
# Idle CPU beside the two peers in one run, on the machine as it is or under load, through the
# shared side-by-side tool (PEERS_DIR, default ../shared/bench/peers from the source tree):
#
#   bench/idle-peers.sh [quiet|loaded] [seconds] [runs] [program...]
#
# Each program given (default build/release/src/davezor; give two builds to compare them) is
# measured as ours1, ours2, ... with the peers, runs interleaved, no input (idle mode), on the
# tool's own desktop (PEERS_DISPLAY, default :99). "loaded" first brings the load average to 8
# or more with CPU and memory workers (stress-ng) and stops them when the runs end; they run at
# nice 19 unless LOAD_NICE says otherwise (0: competing with the programs, as a compile does).
# Prints the tool's table and each program's CPU-s/hour as a ratio to the lighter peer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-quiet}
seconds=${2:-120}
runs=${3:-2}
shift $(($# < 3 ? $# : 3))
[ $# -gt 0 ] || set -- "$here/../build/release/src/davezor"
peers=${PEERS_DIR:-$here/../../shared/bench/peers}
[ -x "$peers/run_all.sh" ] || { echo "no side-by-side tool in $peers (set PEERS_DIR)" >&2; exit 2; }
case $mode in quiet | loaded) ;; *) echo "mode is quiet or loaded, not $mode" >&2; exit 2 ;; esac

need=(workrave safeeyes trayer linux-perf)
[ "$mode" = loaded ] && need+=(stress-ng)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

apps=""
i=0
for program in "$@"; do
  i=$((i + 1))
  export "OURS${i}_CMD=$(realpath "$program")"
  apps+="ours$i "
done
out=${OUT:-$(mktemp -d "${TMPDIR:-/tmp}/davezor-peers.XXXXXX")}

load_pid=
stop_load() {
  [ -n "$load_pid" ] || return 0
  kill -TERM "$load_pid" 2>/dev/null || true
  wait "$load_pid" 2>/dev/null || true
  load_pid=
}
trap stop_load EXIT
if [ "$mode" = loaded ]; then
  nice -n "${LOAD_NICE:-19}" stress-ng --cpu "${LOAD_CPU:-8}" --vm "${LOAD_VM:-2}" --vm-bytes 128M \
    --timeout 0 --quiet &
  load_pid=$!
  # The one-minute load average follows in a minute or two.
  for _ in $(seq 120); do
    awk '{ exit !($1 >= 8) }' /proc/loadavg && break
    sleep 2
  done
  echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
APPS="${apps}workrave safeeyes" OUT=$out "$peers/run_all.sh" "$seconds" "$runs" idle
[ "$mode" = loaded ] && echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
stop_load

"$peers/table.sh" "$out/summary.tsv"
# Per application, the mean over its runs (perf task-clock where perf works, else procfs).
awk -F'\t' 'NR > 1 && $1 !~ /^baseline/ {
    v = ($12 != "NA" && $12 != "") ? $12 : $6
    n[$1]++; s[$1] += v
  }
  END {
    lightest = ""
    for (a in n) if (a ~ /^(workrave|safeeyes)/ && (lightest == "" || s[a] / n[a] < s[lightest] / n[lightest])) lightest = a
    for (a in n) {
      printf "%-16s %.2f CPU-s/hour", a, s[a] / n[a]
      if (lightest != "" && s[lightest] > 0) printf "  (%.2f of %s)", (s[a] / n[a]) / (s[lightest] / n[lightest]), lightest
      printf "\n"
    }
  }' "$out/summary.tsv" | sort
echo "results in $out"
