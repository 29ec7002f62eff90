#!/usr/bin/env bash
# Configures and builds into build/ (or $QUILLANE_BUILD_DIR). Arguments go to the first
# configure (for example -DQUILLANE_SANITIZE=ON); QUILLANE_WERROR=ON makes every warning of ours
# an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLANE_BUILD_DIR:-$top/build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=${QUILLANE_BUILD_TYPE:-RelWithDebInfo} \
        -DQUILLANE_WERROR=${QUILLANE_WERROR:-OFF} "$@"
fi
cmake --build "$build" --parallel "${QUILLANE_JOBS:-$(nproc)}"
