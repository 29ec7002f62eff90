#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests need no display:
# they use Qt's offscreen platform, and the few that need X start Xvfb themselves.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${QUILLANE_BUILD_DIR:-$top/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
