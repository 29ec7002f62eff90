#!/usr/bin/env bash
# Configures and builds into build/ (or $QUILLANE_BUILD_DIR). Arguments go to the first
# configure (for example -DQUILLANE_SANITIZE=ON).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLANE_BUILD_DIR:-$top/build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=${QUILLANE_BUILD_TYPE:-RelWithDebInfo} "$@"
fi
cmake --build "$build" --parallel "${QUILLANE_JOBS:-$(nproc)}"
