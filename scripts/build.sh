#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh <dir> [cmake options...]
# Options given always reach CMake, also on a folder configured before; without options an
# existing folder is only built (Ninja configures again when a CMake file changed).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
if [ $# -gt 0 ] || [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
fi
jobs="${CROWDRUN_JOBS:-$(nproc)}"
cmake --build "$dir" -j "$jobs"
