#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests need no display:
# they use Qt's offscreen platform, and the few that need X start Xvfb themselves.
# When clang is there, the whole suite is built and run a second time with AddressSanitizer
# and UndefinedBehaviorSanitizer, into build-asan/ (or $QUILLANE_ASAN_BUILD_DIR);
# QUILLANE_NO_SANITIZERS=1 leaves that run out; QUILLANE_JOBS bounds the parallel jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
(cd "${QUILLANE_BUILD_DIR:-$top/build}" &&
    ctest --output-on-failure --parallel "${QUILLANE_JOBS:-$(nproc)}" --timeout 300)

if [[ -n "${QUILLANE_NO_SANITIZERS:-}" ]] || ! command -v clang++ >/dev/null; then
    exit 0
fi
asan=${QUILLANE_ASAN_BUILD_DIR:-$top/build-asan}
# Unoptimised, with line tables only: the sanitizers' reports keep their file and line, and
# the build takes little more than half the time an optimised one would.
CXX=clang++ QUILLANE_BUILD_DIR=$asan "$top/scripts/build.sh" -DQUILLANE_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -gline-tables-only -DNDEBUG"
source "$top/scripts/sanitizer-env.sh"
cd "$asan"
ctest --output-on-failure --parallel "${QUILLANE_JOBS:-$(nproc)}" --timeout 600
