#!/usr/bin/env bash
# Printing at the printer's resolution against writing the same pages as a PDF at that
# resolution: the 200 photos of noisyphotos.h, 2 x 3 on A4 at 600 dpi, labels and frames as
# on a first run, shadows off, alternately (see comparelib.sh):
#   print  print_bench BM_PrintAt600/200: the layout window's printer (built in high-resolution
#          mode, set to the queue's resolution) on a Generic PDF Printer queue (cups-filters'
#          model, written by cups-pdf) of a private print server
#          whose queue prints at 600 dpi and is stopped, so that the job waits in the queue
#          and no filter competes for the cores; timed until the server holds the job
#   pdf    print_bench BM_PdfAt600/200: the same pages through the PDF output at 600 dpi
#   floor  the decode floor of that PDF: the same 200 files decoded at the scale it decodes
#          them (1/2) by eight parallel djpeg -dct fast -nosmooth processes, output thrown away
# All are whole processes (start-up and the header probe of the 200 files included); the
# ratios are given for the elapsed and for the processor time. Then the peak memory of each
# for 200 and 1,000 photos (the longer lists repeat the 200) and of the PDF for 5,000, and
# what the queue received: the size and resolution of the pictures in the held job.
#   bench/print_compare.sh [build folder]      (as root: the print server needs it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUILLANE_BUILD_DIR:-$top/build}}
bench=$build/bench/print_bench
export QT_QPA_PLATFORM=offscreen
source "$top/bench/comparelib.sh"
need_tools pdfimages:poppler-utils djpeg:libjpeg-turbo-progs

work=$(mktemp -d)
cleanup() {
    stop_held_queue
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/bench_photos" 200 >/dev/null
folder=${QUILLANE_BENCH_PHOTOS:-/tmp/quillane-bench-photos}
mapfile -t photos < <(ls "$folder"/photo*.jpg | sort | head -n 200)
photos_list=$(printf '%q ' "${photos[@]}")

# The Generic PDF Printer's model (cups-filters), whose ordinary margins make the decode at 1/2
# 7.5 % larger than a cell.
QUILLANE_CUPS_MODEL=generic start_held_queue 600 || {
    echo "no private print server here (cups-setup.sh needs root, cups and cups-pdf)" >&2
    exit 1
}

echo "Machine: $(nproc) cores"
for ((round = 1; round <= rounds; round++)); do
    echo "round $round, load average $(load)"
    run print "$bench" --benchmark_filter='BM_PrintAt600/200/'
    run pdf "$bench" --benchmark_filter='BM_PdfAt600/200/'
    run floor bash -c "printf '%s\0' ${photos_list} |
        xargs -0 -P 8 -n 1 djpeg -dct fast -nosmooth -scale 1/2 -outfile /dev/null"
    cancel -a "$queue" 2>/dev/null || true
done
echo "load average at the end $(load)"
echo "Times (median and range of $rounds rounds):"
summary print "printed at 600 dpi, until CUPS holds the job"
summary pdf "PDF at 600 dpi"
summary floor "decode floor, djpeg x 8 at 1/2"
echo "Ratios (median of the rounds, range):"
ratio print pdf "print / PDF"
ratio pdf floor "PDF / decode floor"
echo "Processor time:"
cpu_ratio print pdf "print / PDF"
cpu_ratio pdf floor "PDF / decode floor"

echo "Peak memory by the number of photos (one process each):"
for count in 200 1000 5000; do
    for side in Print Pdf; do
        [[ $side == Print && $count == 5000 ]] && continue
        "$bench" --benchmark_filter="BM_${side}At600/$count/" >"$work/out" 2>&1
        printf '  %-5s %5d photos: %s MB\n' "$side" "$count" \
            "$(grep -o 'peak_MB=[0-9.]*' "$work/out" | cut -d= -f2)"
        cancel -a "$queue" 2>/dev/null || true
    done
done

echo "What the queue received (the first pictures of one held job of 200 photos):"
"$bench" --benchmark_filter='BM_PrintAt600/200/' >/dev/null 2>&1
held=$("$top/tests/layout/cups-setup.sh" received "$work/cups" | tail -n 1)
# Listed whole and then cut, so that the list ending early is no broken pipe.
pdfimages -list "$held" | sed -n 1,5p
