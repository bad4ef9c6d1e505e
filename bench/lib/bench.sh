# Helpers shared by the measurement scripts in bench/ (source this file; bash only).
# Every process started here is recorded and ended by its PID in bench_stop.

BENCH_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../../scripts/lib/servers.sh
. "$BENCH_HERE/../scripts/lib/servers.sh"

_bench_pids=()
_bench_dirs=()

now_ns() { date +%s%N; }

# What the scripts need beyond the build: a tray of each kind and the X bindings for Python.
bench_install_deps() {
  local p missing=()
  for p in trayer xfce4-panel xfconf python3-xlib python3-dbus dbus-x11 xdotool x11-utils \
           xserver-xorg-core xserver-xorg-video-dummy xvfb openbox; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "bench: installing ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
}

# A fresh home with the program's folders; prints its path. Removed by bench_stop.
bench_home() {
  local h
  h=$(mktemp -d "${TMPDIR:-/tmp}/davezor-bench.XXXXXX")
  mkdir -p "$h/cfg/com.davezor.menubar" "$h/data" "$h/run"
  chmod 700 "$h/cfg/com.davezor.menubar" "$h/run"
  _bench_dirs+=("$h")
  echo "$h"
}

# bench_config HOME JSON: the stored configuration (read member by member; the rest default).
bench_config() {
  printf '%s' "$2" >"$1/cfg/com.davezor.menubar/com.davezor.config.v1"
  chmod 600 "$1/cfg/com.davezor.menubar/com.davezor.config.v1"
}

# bench_launch HOME PROGRAM [ARGS...]: starts the program with that home; sets BENCH_PID
# and BENCH_T0 (ns, just before the start).
bench_launch() {
  local home=$1; shift
  BENCH_T0=$(now_ns)
  HOME=$home XDG_CONFIG_HOME=$home/cfg XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
    XDG_CURRENT_DESKTOP=${BENCH_DESKTOP:-openbox} "$@" >"$home/program.log" 2>&1 &
  BENCH_PID=$!
  _bench_pids+=("$BENCH_PID")
}

bench_track() { _bench_pids+=("$1"); }

# Time on the CPU in nanoseconds, summed over the threads of a process.
oncpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

# Voluntary and involuntary context switches, summed over the threads.
ctxsw() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { printf "%d", s }'
}

pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2>/dev/null; }

# The X server serving DISPLAY (started by start_display, so ours).
x_server_pid() {
  local n=${DISPLAY#:}
  n=${n%%.*}
  pgrep -n -f "^(Xvfb|Xorg) :$n( |\$)"
}

# Keeps the session from counting as idle: one small pointer move every $1 seconds.
bench_nudge() {
  ( while :; do sleep "$1"; xdotool mousemove_relative -- 1 0 >/dev/null 2>&1
                sleep "$1"; xdotool mousemove_relative -- -1 0 >/dev/null 2>&1; done ) &
  _bench_pids+=($!)
}

bench_stop() {
  local pid i
  for pid in "${_bench_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${_bench_pids[@]}"; do
    for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  _bench_pids=()
  local d
  for d in "${_bench_dirs[@]}"; do rm -rf "$d"; done
  _bench_dirs=()
  stop_servers
}

# An XEmbed system tray on DISPLAY (no StatusNotifierWatcher).
start_xembed_tray() {
  trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
    --SetPartialStrut true --transparent false --tint 0x303030 >/dev/null 2>&1 &
  _bench_pids+=($!)
  sleep 1
}

# A panel whose tray hosts StatusNotifierItems (it owns org.kde.StatusNotifierWatcher) on the
# session bus, with the stock panel layout. Waits until the watcher is on the bus.
start_sni_host() {
  local h
  h=$(bench_home)
  mkdir -p "$h/cfg/xfce4/xfconf/xfce-perchannel-xml"
  cp /etc/xdg/xfce4/panel/default.xml "$h/cfg/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"
  HOME=$h XDG_CONFIG_HOME=$h/cfg XDG_RUNTIME_DIR=$h/run xfce4-panel --disable-wm-check \
    >"$h/panel.log" 2>&1 &
  _bench_pids+=($!)
  local i
  for i in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
      grep -q 'boolean true' && return 0
    sleep 0.1
  done
  echo "bench: the panel's StatusNotifierWatcher did not appear" >&2
  return 1
}
