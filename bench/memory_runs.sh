#!/usr/bin/env bash
# Runs memory_bench (bench/memory_bench.cpp) several times (default 5) for each folder, the
# plain and the interlaced PNGs alternately, every run a fresh process measured by GNU time,
# and prints each run's figures, then the median and range of the peaks and times.
# Makes the folders first when they are missing. Extra arguments go to every run (for
# example a budget in MB). With "thumbnail" first, the runs are memory_bench's thumbnail
# runs (two big PNGs read small), which need only the PNGs:
#   bench/memory_runs.sh thumbnail [runs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLANE_BUILD_DIR:-$top/build}
mode=run
make=()
if [[ ${1:-} == thumbnail ]]; then
    mode=thumbnail
    make=(pngs)
    shift
fi
runs=${1:-5}
shift || true
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is missing" >&2; exit 1; }

"$build/bench/memory_bench" make "${make[@]}"
"$build/bench/memory_bench" make interlaced "${make[@]}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq "$runs"); do
    for kind in plain interlaced; do
        load=$(cut -d' ' -f1 /proc/loadavg)
        args=("$mode")
        [[ $kind == interlaced ]] && args+=(interlaced)
        /usr/bin/time -v "$build/bench/memory_bench" "${args[@]}" "$@" \
            >"$out/$kind$i.txt" 2>"$out/$kind$i.time"
        peak=$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$out/$kind$i.time")
        wall=$(awk -F': ' '/Elapsed \(wall/ {print $2}' "$out/$kind$i.time")
        echo "$kind run $i: load $load; peak ${peak} MB, wall $wall; $(cat "$out/$kind$i.txt")"
        echo "$peak" >>"$out/$kind.peaks"
    done
done
for kind in plain interlaced; do
    sort -n "$out/$kind.peaks" | awk -v kind="$kind" '
        { v[NR] = $1 } END { printf "%s: peak median %d MB, range %d-%d MB (%d runs)\n",
                             kind, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
