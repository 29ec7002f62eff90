#!/usr/bin/env bash
# Thumbnails of the same 5,000 JPEGs by the picture browser and by vipsthumbnail,
# alternately (see comparelib.sh):
#   ours  browser_bench BM_ThumbnailsColdCache (the whole process: from BrowseTo until the
#         last thumbnail has reached the model, then the album written as one file)
#   vips  vipsthumbnail --size 125x125, 8 processes of 64 files, each thumbnail written as
#         a JPEG file of quality 90
# Then browser_bench's own table (listing and warm cache). The folder is made by
# browser_bench on first use and kept in $QUILLANE_BENCH_FOLDER (default
# /tmp/quillane-browser-bench).
#   bench/browser_compare.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUILLANE_BUILD_DIR:-$top/build}}
export QUILLANE_BENCH_FOLDER=${QUILLANE_BENCH_FOLDER:-${TMPDIR:-/tmp}/quillane-browser-bench}
source "$top/bench/comparelib.sh"
need_tools vipsthumbnail:libvips-tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/browser_bench" --benchmark_filter=NONE >/dev/null 2>&1 # makes the folder
echo "Machine: $(nproc) cores"
for ((round = 1; round <= rounds; round++)); do
    echo "round $round, load average $(load)"
    run ours "$build/bench/browser_bench" --benchmark_filter=BM_ThumbnailsColdCache
    rm -rf "$work/thumbs" && mkdir "$work/thumbs"
    run vips bash -c "find '$QUILLANE_BENCH_FOLDER' -maxdepth 1 -name '*.jpg' -print0 |
        xargs -0 -P 8 -n 64 vipsthumbnail --size 125x125 -o '$work/thumbs/%s.jpg[Q=90]'"
done
echo "load average at the end $(load)"
echo "Times (median and range of $rounds rounds):"
summary ours "browser, 5,000 thumbnails, empty cache"
summary vips "vipsthumbnail x 8 processes"
ratio ours vips "ours / vipsthumbnail"
"$build/bench/browser_bench" --benchmark_filter='BM_ListFolder|BM_ThumbnailsWarmCache'
