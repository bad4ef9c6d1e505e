# Runs a program in the background and forwards SIGINT and SIGTERM to it, so that it can
# save and exit on its own; returns the program's own exit status.
#
# A trapped signal cuts `wait` short with 128+signal even though the program is still
# finishing (or has just finished), so wait again: bash keeps the status of a child that
# has ended, and the next wait returns it. Only when the signal came just after the wait
# had collected the program does that next wait find no child (127); the status already
# in hand is then the program's.
run_forwarding_signals() {
    local interrupted=0 status=0 earlier=""
    "$@" &
    local app=$!
    trap 'interrupted=1; kill -TERM "$app" 2>/dev/null || true' INT TERM
    while :; do
        interrupted=0
        status=0
        wait "$app" || status=$?
        if [ -n "$earlier" ] && [ "$status" = 127 ]; then
            status=$earlier
            break
        fi
        if [ "$interrupted" = 1 ] && [ "$status" -gt 128 ]; then
            earlier=$status
            continue
        fi
        break
    done
    trap - INT TERM
    return "$status"
}
