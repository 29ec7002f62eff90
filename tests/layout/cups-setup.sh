#!/usr/bin/env bash
# A private CUPS server with one cups-pdf queue, for the printer tests and benchmarks.
#
#   cups-setup.sh start <folder> [dpi] [paper] [ppd]
#                                  starts cupsd on a socket in <folder>, adds the queue
#                                  (printing at dpi, default 300, 0 for the driver's own, on
#                                  the paper, default A4; with the driver description ppd in
#                                  place of cups-pdf's own)
#                                  and prints "<socket> <queue> <pdf folder>"
#   cups-setup.sh wait <folder> [seconds]
#                                  waits until the queue has no unfinished job and prints
#                                  the PDF files it wrote, one a line
#   cups-setup.sh received <folder>
#                                  prints the documents the queue received, as they came,
#                                  one a line (kept by the server after their jobs ended)
#   cups-setup.sh stop <folder>    stops that cupsd and removes what start added
#
# The queue's model is cups-pdf's own; with QUILLANE_CUPS_MODEL=generic it is the Generic PDF
# Printer of cups-filters (wider margins: a quarter inch at the sides, half an inch at the top
# and bottom), still writing through cups-pdf.
#
# The server is our own: it never touches a cupsd that may run on the machine, and stop
# leaves nothing behind but <folder>, which the caller removes. start exits with status 2
# and the reason on stderr when the server cannot be had here (not root, no cupsd, no
# cups-pdf); the caller then skips its test, naming that reason.
set -euo pipefail

command=${1:-}
folder=${2:-}
[[ -n "$command" && -n "$folder" ]] || { echo "usage: $0 start|wait|stop <folder>" >&2; exit 1; }
folder=$(cd "$folder" && pwd)
socket=$folder/cups.sock
state=$folder/state.env

unavailable() { echo "$*" >&2; exit 2; }
fail() { echo "$*" >&2; exit 1; }

# Runs the command until it succeeds, for up to five seconds.
retry() {
    local tries=0
    until "$@"; do
        ((++tries >= 25)) && return 1
        sleep 0.2
    done
}

find_model() {
    local models
    models=$(lpinfo -m 2>/dev/null) || return 1
    if [[ ${QUILLANE_CUPS_MODEL:-} == generic ]]; then
        awk '/Generic-PDF_Printer-PDF\.ppd/ {print $1; exit}' <<<"$models" | grep .
        return
    fi
    awk '/CUPS-PDF_opt\.ppd/ {print $1; exit}' <<<"$models" | grep . ||
        awk '/CUPS-PDF/ {print $1; exit}' <<<"$models" | grep .
}

lp_env() { export CUPS_SERVER=$socket; }

start() {
    local dpi=${1:-300} paper=${2:-A4} ppd=${3:-}
    [[ "$dpi" =~ ^[0-9]+$ ]] || fail "the resolution must be a number of dots per inch: $dpi"
    [[ "$paper" =~ ^[A-Za-z0-9.]+$ ]] || fail "not a paper name: $paper"
    [[ $(id -u) -eq 0 ]] || unavailable "cupsd and the cups-pdf backend need root; running as $(id -un)"
    command -v cupsd >/dev/null || unavailable "cupsd is not installed (Debian package cups)"
    [[ -x /usr/lib/cups/backend/cups-pdf ]] ||
        unavailable "the cups-pdf backend is not installed (Debian package printer-driver-cups-pdf)"
    # One name per run, so that runs in parallel keep to their own queue and configuration.
    local instance
    instance=QuillaneTest$(basename "$folder" | tr -dc 'A-Za-z0-9' | tail -c 12)
    # The filters run as lp and read the spool files under this folder.
    chmod 755 "$folder"
    mkdir -p "$folder"/{conf,spool,cache,state,log,pdf,pdfspool}
    mkdir -m 1777 -p "$folder/tmp"
    cat > "$folder/conf/cupsd.conf" <<CONF
Listen $socket
LogLevel debug
PreserveJobFiles Yes
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat > "$folder/conf/cups-files.conf" <<CONF
ServerRoot $folder/conf
RequestRoot $folder/spool
CacheDir $folder/cache
StateDir $folder/state
TempDir $folder/tmp
ErrorLog $folder/log/error_log
AccessLog $folder/log/access_log
PageLog $folder/log/page_log
Printcap $folder/printcap
SystemGroup root
CONF
    # cups-pdf reads the configuration of an instance (the name after "cups-pdf:/") only
    # from /etc/cups.
    local pdfconf=/etc/cups/cups-pdf-$instance.conf
    cat > "$pdfconf" <<CONF
Out $folder/pdf
AnonDirName $folder/pdf
Spool $folder/pdfspool
Log $folder/log
CONF
    echo "instance=$instance" > "$state"
    echo "pdfconf=$pdfconf" >> "$state"

    cupsd -f -c "$folder/conf/cupsd.conf" -s "$folder/conf/cups-files.conf" \
        > "$folder/log/cupsd.out" 2>&1 &
    echo "pid=$!" >> "$state"
    lp_env
    local tries=0
    until lpstat -r >/dev/null 2>&1; do
        ((++tries > 100)) && { stop_server; unavailable "cupsd did not start: $(tail -3 "$folder/log/error_log" 2>/dev/null)"; }
        sleep 0.1
    done
    # A server just started may still turn requests away for a moment.
    local driver
    if [[ -n "$ppd" ]]; then
        [[ -r "$ppd" ]] || { stop_server; unavailable "the driver description $ppd is not installed"; }
        driver=(-P "$ppd")
    else
        local model
        model=$(retry find_model) || { stop_server; fail "no cups-pdf model is listed by lpinfo -m"; }
        driver=(-m "$model")
    fi
    local resolution=()
    ((dpi == 0)) || resolution=(-o "Resolution=${dpi}dpi")
    retry lpadmin -p "$instance" -v "cups-pdf:/$instance" -E "${driver[@]}" -o "PageSize=$paper" \
        "${resolution[@]}" 2>"$folder/log/lpadmin.err" ||
        { stop_server; fail "lpadmin could not add the queue: $(cat "$folder/log/lpadmin.err")"; }
    # The only queue of this server is its default, as a user's one printer would be.
    lpadmin -d "$instance" 2>>"$folder/log/lpadmin.err" || true
    echo "$socket $instance $folder/pdf"
}

stop_server() {
    [[ -f "$state" ]] || return 0
    local pid pdfconf
    pid=$(sed -n 's/^pid=//p' "$state")
    pdfconf=$(sed -n 's/^pdfconf=//p' "$state")
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    fi
    [[ -n "$pdfconf" ]] && rm -f "$pdfconf"
    rm -f "$state"
}

wait_jobs() {
    local seconds=${1:-60}
    lp_env
    local deadline=$((SECONDS + seconds))
    local jobs
    while true; do
        # lpstat can fail while the server is busy; only an answer with no job ends the wait.
        if jobs=$(lpstat -W not-completed -o 2>/dev/null) && [[ -z "$jobs" ]]; then
            break
        fi
        # A filter that failed stops the queue; its job would wait for ever.
        if lpstat -p 2>/dev/null | grep -q disabled; then
            echo "the queue stopped:" >&2
            lpstat -p >&2 || true
            grep -E '^E ' "$folder/log/error_log" | tail -5 >&2 || true
            exit 1
        fi
        if ((SECONDS > deadline)); then
            echo "the queue did not finish within $seconds s:" >&2
            lpstat -W not-completed -o >&2 || true
            tail -20 "$folder/log/error_log" >&2 || true
            exit 1
        fi
        sleep 0.2
    done
    find "$folder/pdf" -name '*.pdf' -type f | sort
}

received() {
    find "$folder/spool" -name 'd*' -type f | sort
}

case "$command" in
start) start "${3:-}" "${4:-}" "${5:-}" ;;
received) received ;;
wait) wait_jobs "${3:-60}" ;;
stop) stop_server ;;
*) echo "unknown command $command" >&2; exit 1 ;;
esac
