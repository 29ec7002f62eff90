#!/usr/bin/env bash
# The PDF and the printer output against the tools people would otherwise use, over the
# same 200 photos of noisyphotos.h, 2 x 3 on A4 at 300 dpi, each side at its best documented
# settings, alternately (see comparelib.sh):
#   ours     outputs_bench BM_PdfOfJpegs/200 (the whole process: start-up and the header
#            probe of the 200 files included); ours1000 the same of 1,000 distinct photos
#   img2pdf  one photo a page, the JPEG data wrapped without decoding
#   floor    the same 200 files decoded at the scale our PDF decodes them (1/4) by eight
#            parallel djpeg -dct fast -nosmooth processes, output thrown away; floor1000
#            the same of the 1,000
#   montage  ImageMagick, one process per page of 6, eight pages at once, with the
#            jpeg:size hint (decode reduced), pictures at our embedded size, pages as JPEG
#            quality 80 (what our PDF holds), then img2pdf over the pages
#   vips     libvips: vipsthumbnail of each photo to our embedded size, arrayjoin of each
#            page's 6 as JPEG quality 80, eight pages at once, then img2pdf over the pages
# Then the peak memory of ours for 50, 200, 1,000 and 5,000 photos (the 1,000 five times), and
# printing the same job on a cups-pdf queue of a private, stopped print server (held, so that
# no filter competes for the cores) against our PDF, alternately.
#   bench/outputs_compare.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUILLANE_BUILD_DIR:-$top/build}}
bench=$build/bench/outputs_bench
export QT_QPA_PLATFORM=offscreen
source "$top/bench/comparelib.sh"

need_tools img2pdf:img2pdf montage:imagemagick vipsthumbnail:libvips-tools \
    djpeg:libjpeg-turbo-progs pdfimages:poppler-utils

work=$(mktemp -d)
cleanup() {
    stop_held_queue
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/bench_photos" 1000 >/dev/null
folder=${QUILLANE_BENCH_PHOTOS:-/tmp/quillane-bench-photos}
mapfile -t photos < <(ls "$folder"/photo*.jpg | sort | head -n 200)
mapfile -t photos1000 < <(ls "$folder"/photo*.jpg | sort | head -n 1000)

# Our embedded picture size, which the other tools are given too.
read -r width height < <(QUILLANE_BENCH_KEEP_PDF=$work/ours.pdf "$bench" \
    --benchmark_filter='BM_PdfOfJpegs/50/' >/dev/null 2>&1 &&
    pdfimages -list "$work/ours.pdf" | awk 'NR > 2 {print $4, $5; exit}')
echo "Embedded picture size: ${width} x ${height}; decode floor at 1/4"

montage_page() { # out pictures...
    local out=$1
    shift
    montage -define jpeg:size=${width}x${height} "$@" -tile 2x3 \
        -geometry "${width}x${height}+20+20" -density 300 -quality 80 "$out"
}
vips_page() { # out pictures...
    local out=$1 dir
    shift
    dir=$(mktemp -d "$work/vips.XXXX")
    vipsthumbnail --size "${width}x${height}" -o "$dir/%s.v" "$@"
    vips arrayjoin "$(ls "$dir"/*.v | sort | tr '\n' ' ')" "$out[Q=80]" --across 2 --shim 40
    rm -rf "$dir"
}
export -f montage_page vips_page
export width height work
pages() { # tool: one line per page, "out photo1..6"
    for ((i = 0; i < ${#photos[@]}; i += 6)); do
        printf '%s/%s-page%03d.jpg %s\n' "$work" "$1" $((i / 6)) "${photos[*]:i:6}"
    done
}
by_pages() { # tool function
    pages "$1" | xargs -P 8 -L 1 bash -c "$2"' "$@"' _
    img2pdf --pagesize A4 "$work/$1"-page*.jpg -o "$work/$1.pdf"
    rm -f "$work/$1"-page*.jpg
}
export -f pages by_pages
photos_list=$(printf '%q ' "${photos[@]}")
photos1000_list=$(printf '%q ' "${photos1000[@]}")

echo "Machine: $(nproc) cores"
for ((round = 1; round <= rounds; round++)); do
    echo "round $round, load average $(load)"
    run ours "$bench" --benchmark_filter='BM_PdfOfJpegs/200/'
    run img2pdf img2pdf "${photos[@]}" -o "$work/img2pdf.pdf"
    run floor bash -c "printf '%s\0' ${photos_list} |
        xargs -0 -P 8 -n 1 djpeg -dct fast -nosmooth -scale 1/4 -outfile /dev/null"
    run ours1000 "$bench" --benchmark_filter='BM_PdfOfJpegs/1000/'
    run floor1000 bash -c "printf '%s\0' ${photos1000_list} |
        xargs -0 -P 8 -n 1 djpeg -dct fast -nosmooth -scale 1/4 -outfile /dev/null"
    run montage bash -c "photos=(${photos_list}); $(declare -f pages by_pages); by_pages montage montage_page"
    run vips bash -c "photos=(${photos_list}); $(declare -f pages by_pages); by_pages vips vips_page"
done
echo "load average at the end $(load)"
echo "Times (median and range of $rounds rounds):"
summary ours "ours, PDF of 200 photos (34 pages)"
summary img2pdf "img2pdf, 200 pages"
summary floor "decode floor, djpeg x 8 at 1/4"
summary ours1000 "ours, PDF of 1,000 photos (167 pages)"
summary floor1000 "decode floor of the 1,000, djpeg x 8 at 1/4"
summary montage "montage x 8 pages + img2pdf"
summary vips "vipsthumbnail + arrayjoin x 8 pages + img2pdf"
echo "Ratios, ours / other (below 1: ours is faster):"
ratio ours img2pdf "ours / img2pdf"
ratio ours floor "ours / decode floor"
ratio ours1000 floor1000 "ours / decode floor, 1,000 photos"
ratio ours montage "ours / montage"
ratio ours vips "ours / vips pipeline"
echo "Processor time, ours / the floor:"
cpu_ratio ours floor "200 photos"
cpu_ratio ours1000 floor1000 "1,000 photos"

echo "Peak memory of ours by the number of photos:"
for count in 50 200 1000 5000; do
    "$bench" --benchmark_filter="BM_PdfOfJpegs/$count/" >"$work/out" 2>&1
    printf '  %5d photos: %s MB\n' "$count" "$(grep -o 'peak_MB=[0-9.]*' "$work/out" | cut -d= -f2)"
done

if start_held_queue; then
    for ((round = 1; round <= rounds; round++)); do
        echo "print round $round, load average $(load)"
        run print "$bench" --benchmark_filter='BM_PrintToCups'
        run pdf "$bench" --benchmark_filter='BM_PdfOfJpegs/200/'
        cancel -a "$queue" 2>/dev/null || true
    done
    summary print "ours, printed, until CUPS holds the job"
    summary pdf "ours, PDF (same rounds)"
    ratio print pdf "print / PDF"
else
    echo "print server not available here; the printing figures are left out"
fi
