#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillane with the given arguments.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
exec "${QUILLANE_BUILD_DIR:-$top/build}/quillane" "$@"
