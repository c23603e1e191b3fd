#!/usr/bin/env bash
# Formats every tracked C++ file with the project's .clang-format, or with --check lists the
# files that are not formatted and fails. Usage: scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format.sh: clang-format is needed" >&2; exit 1; }
list() { git ls-files -z '*.cpp' '*.h' '*.cc'; }
if [ "${1:-}" = "--check" ]; then
  unformatted="$(list | xargs -0 -P "$(nproc)" -I{} sh -c \
    'clang-format --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' _ {} | sort)"
  if [ -n "$unformatted" ]; then
    echo "format.sh: not formatted (scripts/format.sh formats them):" >&2
    echo "$unformatted" | sed 's/^/  /' >&2
    exit 1
  fi
  exit 0
fi
list | xargs -0 -n 16 -P "$(nproc)" clang-format -i
