#!/usr/bin/env bash
# The PDF of 200 12-megapixel JPEG files, 2 x 3 per A4 page at 300 dpi, made side by side
# by Quillane, by img2pdf (one photo a page, not decoded) and by ImageMagick's montage once
# per page of 6 then wrapped by img2pdf; then the same job printed through a cups-pdf queue
# of a private print server (needs root). Wall time and peak memory of each.
# Needs img2pdf and imagemagick besides the build (yardsticks only, not installed by
# scripts/deps.sh).
#   bench/outputs_compare.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUILLANE_BUILD_DIR:-$top/build}}
bench=$build/bench/outputs_bench
export QUILLANE_BENCH_DATA=${QUILLANE_BENCH_DATA:-/tmp/quillane-outputs-bench}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
cups_started=
cleanup() {
    [[ -n "$cups_started" ]] && "$top/tests/layout/cups-setup.sh" stop "$work/cups" || true
    rm -rf "$work"
}
trap cleanup EXIT

# Makes the photos when missing (not timed).
"$bench" --benchmark_filter=NONE >/dev/null

measure() { # label photos command...
    local label=$1 count=$2
    shift 2
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1 || {
        cat "$work/out" >&2
        exit 1
    }
    read -r seconds kb <"$work/time"
    printf '%-34s %8.2f s %8.1f ms/photo %8d MB peak\n' "$label" "$seconds" \
        "$(echo "$seconds * 1000 / $count" | bc -l)" $((kb / 1024))
}

mapfile -t photos < <(ls "$QUILLANE_BENCH_DATA"/photo*.jpg | sort)
echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
measure "Quillane PDF, 50 photos (9 pages)" 50 "$bench" --benchmark_filter='BM_PdfOfJpegs/50/'
grep -o 'peak_MB=[0-9.]*' "$work/out" | sed 's/^/    in-process /'
measure "Quillane PDF, 200 photos (34 pages)" 200 "$bench" --benchmark_filter='BM_PdfOfJpegs/200/'
grep -o 'peak_MB=[0-9.]*' "$work/out" | sed 's/^/    in-process /'
measure "img2pdf, 200 pages" 200 img2pdf "${photos[@]}" -o "$work/img2pdf.pdf"

montage_pages() {
    local page=0
    for ((i = 0; i < ${#photos[@]}; i += 6)); do
        montage "${photos[@]:i:6}" -tile 2x3 -geometry 1240x1169+0+0 -density 300 \
            -quality 90 "$work/page$(printf %03d $page).jpg"
        page=$((page + 1))
    done
    img2pdf --pagesize A4 "$work"/page*.jpg -o "$work/montage.pdf"
}
photos_list=$(printf '%q ' "${photos[@]}")
measure "montage per page + img2pdf" 200 bash -c "photos=($photos_list); $(declare -f montage_pages); montage_pages"

# The print server's filters run as lp and must reach the spool folder inside.
chmod 755 "$work"
mkdir "$work/cups"
if read -r socket queue _ < <("$top/tests/layout/cups-setup.sh" start "$work/cups"); then
    cups_started=1
    export CUPS_SERVER=$socket QUILLANE_BENCH_QUEUE=$queue
    measure "Quillane print, handed to CUPS" 200 "$bench" --benchmark_filter='BM_PrintToCups'
    start=$(date +%s.%N)
    "$top/tests/layout/cups-setup.sh" wait "$work/cups" 600 >/dev/null
    printf '    cups-pdf finished its PDF %.1f s later\n' "$(echo "$(date +%s.%N) - $start" | bc -l)"
else
    echo "print server not available here; the CUPS figure is left out"
fi
