#!/usr/bin/env bash
# Configures (once) and builds one build folder. Usage: scripts/build.sh <dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
jobs="${CROWDRUN_JOBS:-$(nproc)}"
cmake --build "$dir" -j "$jobs"
