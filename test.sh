#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Usage: ./test.sh [build-dir [cmake options...]]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
dir="${1:-build}"; [ $# -gt 0 ] && shift
./scripts/build.sh "$dir" "$@"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
