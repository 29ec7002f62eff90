#!/usr/bin/env bash
# Thumbnails of the same 5,000 JPEGs by the picture browser (browser_bench) and by
# vipsthumbnail in 8 parallel processes, in one run. The folder is made by browser_bench on
# first use and kept in $QUILLANE_BENCH_FOLDER (default /tmp/quillane-browser-bench).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLANE_BUILD_DIR:-$top/build}
export QUILLANE_BENCH_FOLDER=${QUILLANE_BENCH_FOLDER:-${TMPDIR:-/tmp}/quillane-browser-bench}
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail is missing (libvips-tools)" >&2; exit 1; }

"$build/bench/browser_bench" "$@"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s%N)
find "$QUILLANE_BENCH_FOLDER" -maxdepth 1 -name '*.jpg' -print0 |
    xargs -0 -P 8 -n 64 vipsthumbnail --size 125x125 -o "$out/%s.jpg[Q=90]"
end=$(date +%s%N)
made=$(find "$out" -name '*.jpg' | wc -l)
echo "vipsthumbnail, 8 processes, ${made} thumbnails: $(((end - start) / 1000000)) ms"
