#!/usr/bin/env bash
# scripts/run's launcher under Ctrl+C (SIGINT to the whole process group) and SIGTERM:
# it must end with the program's own status, not the signal's.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# A program that saves for a moment on SIGTERM and exits with the given status. A
# background job of a script ignores SIGINT, so only the forwarded SIGTERM reaches it.
cat > "$tmp/program" <<'PROG'
#!/usr/bin/env bash
trap 'sleep 0.3; echo saved > "$1"; exit "$2"' TERM
touch "$1.started"
while :; do sleep 0.05; done
PROG
chmod +x "$tmp/program"

cat > "$tmp/launcher" <<LAUNCH
#!/usr/bin/env bash
set -euo pipefail
source "$here/scripts/lib/launch.sh"
status=0
run_forwarding_signals "$tmp/program" "\$@" || status=\$?
exit "\$status"
LAUNCH
chmod +x "$tmp/launcher"

# case: signal, target (group or launcher), program's exit status
check() {
    local signal=$1 target=$2 code=$3 marker="$tmp/saved-$1-$2-$3"
    # A session of its own, so the group signal reaches only this launcher and its child;
    # SIGINT restored, as a terminal starts a command (a background job would ignore it).
    setsid env --default-signal=INT "$tmp/launcher" "$marker" "$code" &
    local pid=$!
    for _ in $(seq 100); do [ -e "$marker.started" ] && break; sleep 0.05; done
    if [ "$target" = group ]; then kill "-$signal" -- "-$pid"; else kill "-$signal" "$pid"; fi
    local status=0 waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL $signal to $target: launcher still running"; kill -KILL -- "-$pid"; failures=$((failures + 1)); return
    fi
    wait "$pid" || status=$?
    if [ "$status" != "$code" ] || [ "$(cat "$marker" 2>/dev/null)" != saved ]; then
        echo "FAIL $signal to $target: status $status (want $code), marker '$(cat "$marker" 2>/dev/null)'"
        failures=$((failures + 1))
    else
        echo "ok   $signal to $target: status $status"
    fi
}

check INT group 0
check TERM group 0
check INT launcher 0
check TERM launcher 3
check INT group 5

exit $((failures > 0))
