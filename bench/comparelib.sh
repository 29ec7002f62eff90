# Shared by the *_compare.sh scripts (sourced, not run).
#
# Every comparison runs ours and the other tools alternately (one round: each side once),
# QUILLANE_BENCH_ROUNDS rounds (default 5), each run a whole process timed by GNU time;
# per pair of sides the median of the rounds' time ratios and its range are printed, with
# the machine's load average before each round.

rounds=${QUILLANE_BENCH_ROUNDS:-5}

# The yardsticks, installed with apt-get when missing (as root), else named.
need_tools() { # command:package ...
    local missing=()
    for pair in "$@"; do
        command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
    done
    ((${#missing[@]} == 0)) && return
    if [[ $(id -u) == 0 ]] && command -v apt-get >/dev/null; then
        echo "installing ${missing[*]}" >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "missing: ${missing[*]} (install these Debian packages)" >&2
        exit 1
    fi
}

# run SIDE COMMAND...: runs the command once, appends "seconds peak-KB user-seconds
# system-seconds" to $work/SIDE.
run() {
    local side=$1
    shift
    if ! /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >"$work/out" 2>&1; then
        echo "$side failed:" >&2
        cat "$work/out" >&2
        exit 1
    fi
    tail -n 1 "$work/time" >>"$work/$side"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

# median_range FILE COLUMN: "median (min-max)" of a column of numbers.
median_range() {
    sort -g <(cut -d' ' -f"$2" "$1") | awk '{v[NR] = $1} END {
        printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# summary SIDE LABEL: the side's median time and peak memory.
summary() {
    printf '  %-44s %s s, peak %s MB\n' "$2" "$(median_range "$work/$1" 1)" \
        "$(awk '{printf "%d\n", $2 / 1024}' "$work/$1" | sort -n | tail -n 1)"
}

# ratio A B LABEL: per round A's time / B's time; median and range.
ratio() {
    paste -d' ' <(cut -d' ' -f1 "$work/$1") <(cut -d' ' -f1 "$work/$2") |
        awk '{printf "%.4f\n", $1 / $2}' >"$work/ratio"
    printf '  %-44s %s\n' "$3" "$(median_range "$work/ratio" 1)"
}

# cpu_ratio A B LABEL: per round A's processor time (user + system) / B's; median and range.
cpu_ratio() {
    paste -d' ' <(awk '{print $3 + $4}' "$work/$1") <(awk '{print $3 + $4}' "$work/$2") |
        awk '{printf "%.4f\n", $1 / $2}' >"$work/ratio"
    printf '  %-44s %s\n' "$3" "$(median_range "$work/ratio" 1)"
}

# start_held_queue [DPI]: a cups-pdf queue on a private print server in $work/cups (needs root,
# cups and cups-pdf), stopped, so that a job waits in the queue and no filter competes for the
# cores; exports CUPS_SERVER and QUILLANE_BENCH_QUEUE, sets queue. Fails when no server can be
# had here. The caller's exit trap calls stop_held_queue.
start_held_queue() {
    # The print server's filters run as lp and must reach the spool folder inside.
    chmod 755 "$work"
    mkdir -p "$work/cups"
    local socket
    read -r socket queue _ < <("$top/tests/layout/cups-setup.sh" start "$work/cups" "$@") ||
        return 1
    held_queue_started=1
    export CUPS_SERVER=$socket QUILLANE_BENCH_QUEUE=$queue
    cupsdisable "$queue" # jobs are held in the queue, not converted meanwhile
}

stop_held_queue() {
    [[ -n "${held_queue_started:-}" ]] || return 0
    "$top/tests/layout/cups-setup.sh" stop "$work/cups" >/dev/null 2>&1 || true
}
