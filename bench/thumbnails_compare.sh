#!/usr/bin/env bash
# Thumbnails of the 1,000 photos of noisyphotos.h into a 125 x 125 box, each written as a
# JPEG file of quality 90, alternately (see comparelib.sh):
#   ours   picturefile_bench BM_ThumbnailFiles (8 threads; the whole process timed)
#   vips   vipsthumbnail --size 125x125, 8 processes of 125 files each
#   floor  the same files decoded at 1/8 by eight parallel djpeg -dct fast -nosmooth
#          processes (one a file), output thrown away
# Then the header probes (picturefile_bench probes), which alternate within the program.
#   bench/thumbnails_compare.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUILLANE_BUILD_DIR:-$top/build}}
bench=$build/bench/picturefile_bench
source "$top/bench/comparelib.sh"
need_tools vipsthumbnail:libvips-tools djpeg:libjpeg-turbo-progs identify:imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_photos" 1000 >/dev/null
folder=${QUILLANE_BENCH_PHOTOS:-/tmp/quillane-bench-photos}
ls "$folder"/photo*.jpg | sort | head -n 1000 | tr '\n' '\0' >"$work/photos"

fresh() { rm -rf "$work/thumbs" && mkdir "$work/thumbs"; }
echo "Machine: $(nproc) cores"
for ((round = 1; round <= rounds; round++)); do
    echo "round $round, load average $(load)"
    fresh
    QUILLANE_BENCH_THUMBS=$work/thumbs run ours "$bench" --benchmark_filter=BM_ThumbnailFiles
    made_ours=$(ls "$work/thumbs" | wc -l)
    fresh
    run vips bash -c "xargs -0 -P 8 -n 125 vipsthumbnail --size 125x125 \
        -o '$work/thumbs/%s.jpg[Q=90]' <'$work/photos'"
    made_vips=$(ls "$work/thumbs" | wc -l)
    run floor bash -c "xargs -0 -P 8 -n 1 djpeg -dct fast -nosmooth -scale 1/8 \
        -outfile /dev/null <'$work/photos'"
done
echo "load average at the end $(load)"
echo "Thumbnail files written: ours $made_ours, vipsthumbnail $made_vips"
echo "Times (median and range of $rounds rounds):"
summary ours "ours, 8 threads"
summary vips "vipsthumbnail x 8 processes"
summary floor "decode floor, djpeg x 8 at 1/8"
echo "Ratios, ours / other (below 1: ours is faster):"
ratio ours vips "ours / vipsthumbnail"
ratio ours floor "ours / decode floor"

echo "Header probes, alternating within the program:"
"$bench" probes
