# Private servers for running and testing Davezor on a machine without a desktop:
# an X display (Xvfb, or two monitors with the Xorg dummy driver), a window manager,
# a D-Bus session bus and a PulseAudio server. Source this file; every function records
# what it started so stop_servers can end it.

_started_pids=()
_servers_dir=""

_servers_tmp() {
    if [ -z "$_servers_dir" ]; then
        _servers_dir=$(mktemp -d "${TMPDIR:-/tmp}/davezor-servers.XXXXXX")
        chmod 700 "$_servers_dir"
    fi
}

# A display number is taken when its lock or socket file exists, or when any X server in
# this network namespace holds its abstract socket: a server in a chroot (the Debian 13
# stage) has a /tmp of its own but shares those, and clients try the abstract one first.
_free_display() {
    local n abstract
    abstract=$(grep -o '@/tmp/\.X11-unix/X[0-9]*' /proc/net/unix 2>/dev/null || true)
    for n in $(seq 90 199); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] &&
            ! grep -qx "@/tmp/\.X11-unix/X$n" <<<"$abstract"; then
            echo ":$n"
            return 0
        fi
    done
    return 1
}

# start_display [monitors]: sets DISPLAY.
start_display() {
    local monitors=${1:-1} dpy
    _servers_tmp
    dpy=$(_free_display) || { echo "no free X display number" >&2; return 1; }
    if [ "$monitors" -gt 1 ] && command -v Xorg >/dev/null; then
        Xorg "$dpy" -config "$(dirname "${BASH_SOURCE[0]}")/xorg-dummy-2mon.conf" -noreset \
            -nolisten tcp -ac -logfile "$_servers_dir/xorg.log" -novtswitch -sharevts \
            >"$_servers_dir/x.out" 2>&1 &
    else
        Xvfb "$dpy" -screen 0 1920x1080x24 -nolisten tcp -ac >"$_servers_dir/x.out" 2>&1 &
    fi
    local x_pid=$! i
    _started_pids+=("$x_pid")
    for i in $(seq 100); do
        xdpyinfo -display "$dpy" >/dev/null 2>&1 && break
        sleep 0.1
    done
    # Answered by our own server, not by another that took the number first.
    if ! xdpyinfo -display "$dpy" >/dev/null 2>&1 || ! kill -0 "$x_pid" 2>/dev/null; then
        echo "X server did not start on $dpy" >&2
        cat "$_servers_dir/x.out" >&2 2>/dev/null || true
        return 1
    fi
    if [ "$monitors" -gt 1 ] && command -v Xorg >/dev/null; then
        xrandr -display "$dpy" --addmode DUMMY1 1920x1080 2>/dev/null || true
        xrandr -display "$dpy" --output DUMMY1 --mode 1920x1080 --right-of DUMMY0 2>/dev/null || true
    fi
    export DISPLAY=$dpy
    unset WAYLAND_DISPLAY
    if command -v openbox >/dev/null; then
        openbox --sm-disable >"$_servers_dir/openbox.log" 2>&1 &
        _started_pids+=($!)
    fi
}

# start_session_bus: sets DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    _servers_tmp
    local out
    # What the machine's session bus would start on demand, but no desktop portal: a portal
    # of the machine's would answer in place of the suites' own stand-ins, and its document
    # store mounts itself in the test homes, which then cannot be removed.
    mkdir -p "$_servers_dir/services"
    local f
    for f in /usr/share/dbus-1/services/*.service; do
        [ -e "$f" ] || continue
        case "${f##*/}" in
            org.freedesktop.portal.* | org.freedesktop.impl.portal.*) continue ;;
        esac
        ln -sf "$f" "$_servers_dir/services/"
    done
    cat >"$_servers_dir/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$_servers_dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    out=$(dbus-daemon --config-file="$_servers_dir/session.conf" --fork --print-address=1 \
        --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    _started_pids+=("$(echo "$out" | sed -n 2p)")
}

# start_audio: a PulseAudio server with a null sink and a null source ("mic").
start_audio() {
    _servers_tmp
    export XDG_RUNTIME_DIR="$_servers_dir/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L module-native-protocol-unix -L "module-null-source source_name=mic" \
        -L "module-null-sink sink_name=spk" >"$_servers_dir/pulse.log" 2>&1 &
    _started_pids+=($!)
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    local i
    for i in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "warning: the audio server did not start" >&2
}

stop_servers() {
    local pid
    for pid in "${_started_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${_started_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    _started_pids=()
    [ -n "$_servers_dir" ] && rm -rf "$_servers_dir"
    _servers_dir=""
}
