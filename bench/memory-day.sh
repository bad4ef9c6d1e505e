#!/usr/bin/env bash
# Memory over a day of breaks, on two 1080p screens: the program on a short cycle (4 s of
# focus, 2 s breaks, every view shown: heads-up card, capsule, dim pulse, break screen on
# both screens). PSS and RSS are read at the moments a user lives with:
#   idle before the first break, 60 s after each of the first three breaks,
#   60 s after the 10th and after the 100th.
# For each reading the cycle is paused in a focus period (through the control interface),
# 60 s pass with nothing on screen, the figures are read, and the cycle goes on.
# The pause itself shows nothing.
# With --peers the two peers (Workrave, Safe Eyes) are measured after it in the same run, one
# at a time, each in a fresh home on a desktop of its own like ours (two 1080p screens, a panel
# that hosts tray items of both kinds, a session bus): their breaks last 3 s and cover every screen, and each
# is started by the peer's own command (Workrave's RestBreak, `safeeyes --take-break`), so the
# same moments are read: idle before the first break, 60 s after breaks 1, 2, 3, 10 and the
# last. Figures are summed over each process tree.
# PSS splits pages shared with other processes: on a shared machine compare RSS across runs.
#
# usage: bench/memory-day.sh [--peers] [program] [breaks]
#   program default build/bench/src/davezor; breaks default 100
# env: DAY_SMAPS=DIR keeps smaps of each moment in DIR (for finding what holds memory);
#      DAY_AFTER=SECONDS instead of 60.
set -euo pipefail
with_peers=0
[ "${1:-}" = --peers ] && { with_peers=1; shift; }
program=$(realpath "${1:-build/bench/src/davezor}")
breaks=${2:-100}
after=${DAY_AFTER:-60}
smaps_dir=${DAY_SMAPS:-}
moments=(1 2 3 10)
[ "$breaks" -gt 10 ] && moments+=("$breaks")
. "$(dirname "$0")/lib/bench.sh"
bench_install_deps
trap bench_stop EXIT

start_display 2
start_session_bus
[ "$with_peers" = 1 ] && start_sni_host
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
declare -A pss row
reading() {
  local name=$1 p r
  sleep "$after"
  p=$(pss_kb "$BENCH_PID") r=$(rss_kb "$BENCH_PID")
  pss[$name]=$p
  [ -n "$smaps_dir" ] && mkdir -p "$smaps_dir" && cp "/proc/$BENCH_PID/smaps" "$smaps_dir/$name.smaps"
  printf '%-28s PSS %6s MB   RSS %6s MB\n' "$name" "$(mb "$p")" "$(mb "$r")"
  row[$name]+=$(printf ' | %5s / %5s' "$(mb "$p")" "$(mb "$r")")
  control toggle-pause >/dev/null
}

bench_launch "$home" "$program"
for i in $(seq 100); do control status >/dev/null && break; sleep 0.02; done
control toggle-pause >/dev/null
[ "$(completed)" -eq 0 ] || { echo "a break came before the pause" >&2; exit 1; }
echo "Davezor, two 1080p screens, ${after} s after each moment (cycle paused):"
reading "before the first break"
for n in "${moments[@]}"; do
  wait_for "$n"
  pause_in_focus
  reading "after break $n"
done

base=${pss[before the first break]}
worst=0
for n in "${moments[@]}"; do
  v=${pss[after break $n]}
  [ "$v" -gt "$worst" ] && worst=$v
done
echo "worst after a break: $(mb "$worst") MB (target <= 35 MB)," \
  "$(awk -v a="$base" -v b="$worst" 'BEGIN { printf "%+.1f", (b - a) / 1024 }') MB over idle" \
  "(target <= +5 MB plus what is kept for the next break)"
echo "after $breaks breaks:" \
  "$(awk -v a="${pss[after break 10]}" -v b="${pss[after break $breaks]}" \
    'BEGIN { printf "%+.1f", (b - a) / 1024 }') MB over the figure after 10 (target <= +5 MB)"

[ "$with_peers" = 1 ] || exit 0

# ---- the peers, one at a time, the same moments ----
missing=()
for p in workrave safeeyes; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    "${missing[@]}"
fi
kill -TERM "$BENCH_PID" 2>/dev/null || true
wait "$BENCH_PID" 2>/dev/null || true

# Process tree of a peer (Safe Eyes and Workrave may start helpers of their own).
tree() {
  ps -e -o pid=,ppid= | awk -v r="$1" '{ k[$2] = k[$2] " " $1; a[$1] = 1 }
    END { if (!(r in a)) exit; q[0] = r; n = 1; i = 0
          while (i < n) { p = q[i++]; print p; m = split(k[p], c, " ")
                          for (j = 1; j <= m; j++) q[n++] = c[j] } }'
}
tree_kb() {  # tree_kb PID FIELD (Pss from smaps_rollup, VmRSS from status)
  local s=0 p v
  for p in $(tree "$1"); do
    if [ "$2" = Pss ]; then v=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null)
    else v=$(awk '/^VmRSS:/ { print $2 }' "/proc/$p/status" 2>/dev/null); fi
    s=$((s + ${v:-0}))
  done
  echo "$s"
}
# Visible windows of the peer at least as large as one screen.
covering() {
  local id g n=0
  for id in $(xdotool search --all --onlyvisible --pid "$1" --name '' 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ { print $2 }')
    awk -v g="$g" 'BEGIN { split(g, a, "x"); exit !(a[1] >= 1920 && a[2] >= 1080) }' && n=$((n + 1))
  done
  echo "$n"
}
peer_reading() {
  local name=$1 pid=$2 p r
  sleep "$after"
  p=$(tree_kb "$pid" Pss) r=$(tree_kb "$pid" VmRSS)
  printf '%-28s PSS %6s MB   RSS %6s MB\n' "$name" "$(mb "$p")" "$(mb "$r")"
  row[$name]+=$(printf ' | %5s / %5s' "$(mb "$p")" "$(mb "$r")")
}

# Each peer on a desktop of its own (X server, panel, session bus), as ours had: what one
# program leaves in the X server (Workrave then ignores a RestBreak) does not reach the next.
peer_home() {
  start_display 2
  start_session_bus
  start_sni_host
  local h; h=$(bench_home)
  # dconf needs its service on the bus; the key file keeps Workrave's settings in the home.
  PEER_ENV=(HOME="$h" XDG_CONFIG_HOME="$h/cfg" XDG_DATA_HOME="$h/data" XDG_RUNTIME_DIR="$h/run"
            XDG_CURRENT_DESKTOP=XFCE GSETTINGS_BACKEND=keyfile DISPLAY="$DISPLAY"
            DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
  PEER_HOME=$h
}

# peer_day NAME TRIGGER...: the peer's day; TRIGGER starts one break by the peer's command.
peer_day() {
  local name=$1 n done=0 i
  shift
  echo "$name, the same screens and moments (a break started by its own command, 3 s):"
  peer_reading "before the first break" "$PEER_PID"
  for n in "${moments[@]}"; do
    while [ "$done" -lt "$n" ]; do
      kill -0 "$PEER_PID" 2>/dev/null || { echo "$name ended" >&2; grep -v "^ " "$PEER_HOME/peer.log" | head -20 >&2; exit 1; }
      # Asked again now and then: a peer that has just started may not take the first ask.
      for i in $(seq 200); do
        if [ $((i % 20)) -eq 1 ]; then
          # The user was at work before the break: Workrave takes a break asked for after a
          # long idle stretch as already taken.
          xdotool mousemove_relative -- 1 0 mousemove_relative -- -1 0 >/dev/null 2>&1 || true
          env "${PEER_ENV[@]}" "$@" >>"$PEER_HOME/peer.log" 2>&1 || true
        fi
        [ "$(covering "$PEER_PID")" -gt 0 ] && break
        sleep 0.1
      done
      [ "$(covering "$PEER_PID")" -gt 0 ] || {
        echo "$name showed no break" >&2; tail -20 "$PEER_HOME/peer.log" >&2; exit 1; }
      for i in $(seq 300); do [ "$(covering "$PEER_PID")" -eq 0 ] && break; sleep 0.1; done
      done=$((done + 1))
    done
    peer_reading "after break $n" "$PEER_PID"
  done
  kill -TERM "$PEER_PID" 2>/dev/null || true
}

# Workrave: its rest break, 3 s, blocking every screen; no micro-break or daily limit comes
# by itself meanwhile. In reading mode the break counts down without input.
peer_home
for kv in "org.workrave.timers.rest-break auto-reset 3" "org.workrave.timers.rest-break limit 86400" \
          "org.workrave.timers.micro-pause limit 86400" "org.workrave.timers.daily-limit limit 86400" \
          "org.workrave.gui.breaks block-mode 2" "org.workrave.general usage-mode 1"; do
  env "${PEER_ENV[@]}" gsettings set $kv
done
env "${PEER_ENV[@]}" setsid workrave >"$PEER_HOME/peer.log" 2>&1 &
PEER_PID=$!; bench_track "$PEER_PID"
# Its name is asked after without a call to it: a call before it owns the name would have the
# bus start a second Workrave, with the bus's own home and settings.
for i in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.workrave.Workrave 2>/dev/null |
    grep -q 'boolean true' && break
  sleep 0.1
done
peer_day Workrave gdbus call --session --dest org.workrave.Workrave \
  --object-path /org/workrave/Workrave/UI --method org.workrave.ControlInterface.RestBreak

# Safe Eyes: its short break, 3 s, on every screen.
peer_home
mkdir -p "$PEER_HOME/cfg/safeeyes"
cfgdir=/usr/lib/python3/dist-packages/safeeyes/config
cp -r "$cfgdir/style" "$PEER_HOME/cfg/safeeyes/"
/usr/bin/python3 - "$cfgdir/safeeyes.json" "$PEER_HOME/cfg/safeeyes/safeeyes.json" <<'PYEOF'
import json, sys
c = json.load(open(sys.argv[1]))
c.update(short_break_duration=3, long_break_duration=3, short_break_interval=600,
         long_break_interval=1200)
json.dump(c, open(sys.argv[2], "w"))
PYEOF
# It listens for the system's suspend and stops without a system bus: a private one.
session_bus=$DBUS_SESSION_BUS_ADDRESS
start_session_bus
PEER_ENV+=(DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
export DBUS_SESSION_BUS_ADDRESS=$session_bus
env "${PEER_ENV[@]}" setsid safeeyes >"$PEER_HOME/peer.log" 2>&1 &
PEER_PID=$!; bench_track "$PEER_PID"
# Ready once its control port listens; a second safeeyes started meanwhile (even for
# --status) makes the first one quit.
for i in $(seq 150); do ss -ltn 2>/dev/null | grep -q ':7200 ' && break; sleep 0.2; done
peer_day "Safe Eyes" safeeyes --take-break

echo
echo "side by side, PSS / RSS in MB: | Davezor | Workrave | Safe Eyes"
for m in "before the first break" "${moments[@]/#/after break }"; do
  printf '%-24s%s\n' "$m" "${row[$m]:-}"
done
