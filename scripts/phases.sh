# Sourced by the build and test scripts (not run by itself).
#   phase NAME COMMAND...   runs COMMAND and prints how long it took: the wall
#                           clock and the CPU time (user + system) of the
#                           processes it waited for. With QINDRAL_PHASE_LOG set
#                           the line is also appended to that file.
#   phase_summary           prints every line of QINDRAL_PHASE_LOG and the total.
# The CPU time is what a machine with fewer cores has to spend as well; a
# server the phase starts and leaves running (PostgreSQL) is not counted.

_phase_cpu() {
    # Sets _phase_cpu_now to the CPU seconds of this shell's finished children,
    # from the shell's own `times` (run in a subshell it would count only the
    # subshell's children).
    local out
    out="$(mktemp)"
    times >"$out"
    _phase_cpu_now="$(awk 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%.1f", u[1] * 60 + u[2] + s[1] * 60 + s[2]
    }' "$out")"
    rm -f "$out"
}

phase() {
    local name="$1"
    shift
    local cpu0 wall0 wall1 rc=0
    _phase_cpu
    cpu0="$_phase_cpu_now"
    wall0="$(date +%s.%N)"
    "$@" || rc=$?
    wall1="$(date +%s.%N)"
    _phase_cpu
    local line
    line="$(awk -v n="$name" -v w0="$wall0" -v w1="$wall1" -v c0="$cpu0" -v c1="$_phase_cpu_now" -v rc="$rc" \
        'BEGIN { printf "%-20s %7.1f s wall %8.1f s CPU%s", n, w1 - w0, c1 - c0, (rc == 0 ? "" : "  (failed)") }')"
    echo "== phase $line"
    if [ -n "${QINDRAL_PHASE_LOG:-}" ]; then echo "$line" >>"$QINDRAL_PHASE_LOG"; fi
    return "$rc"
}

phase_summary() {
    [ -n "${QINDRAL_PHASE_LOG:-}" ] && [ -s "$QINDRAL_PHASE_LOG" ] || return 0
    echo "== phase times (CPU: user + system of the phase's processes; $(nproc) cores)"
    cat "$QINDRAL_PHASE_LOG"
    awk '{ w += $2; c += $5 } END { printf "%-20s %7.1f s wall %8.1f s CPU\n", "total", w, c }' "$QINDRAL_PHASE_LOG"
}
