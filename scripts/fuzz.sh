#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ (or $QUILLANE_FUZZ_BUILD_DIR) and runs one of them for a given time:
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is a folder name under tests/fuzz/corpus (datafile, picturefile, decodereply,
# thumbcache, settingsstore, mocatalog, layoutfile, presets, pdfcheck, printerresolution,
# aliaspix, pagechoice, and the picture readers called directly: bmp, gif, jpeg, png, tiff,
# jp2, fax, headerprobes). The seeds there are read, never written; new inputs go to
# build-fuzz/corpus/TARGET, crash inputs to build-fuzz/findings/TARGET. A crash input that
# shows a fault belongs in tests/fuzz/crashes/TARGET once the fault is fixed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -lt 2 ]]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
[[ -d "$top/tests/fuzz/corpus/$target" ]] || { echo "no such target: $target" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "the fuzz targets need clang++" >&2; exit 2; }

build=${QUILLANE_FUZZ_BUILD_DIR:-$top/build-fuzz}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    CXX=clang++ cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLANE_FUZZ=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only"
fi
cmake --build "$build" --target "fuzz_$target" quillane-decode --parallel "${QUILLANE_JOBS:-$(nproc)}"

source "$top/scripts/sanitizer-env.sh"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/corpus/$target" "$build/findings/$target"
# A picture may use up to 300 megapixels, so the memory bound sits above that; no single
# input may take longer than the helper process's limit and a margin.
exec "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=3072 \
    -timeout=30 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "$@" \
    "$build/corpus/$target" "$top/tests/fuzz/corpus/$target"
