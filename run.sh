#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: a window where there is a display,
# the headless autoplay otherwise. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    set -- --window
  else
    echo "run.sh: no display found; playing 3 levels with the headless autoplay bot instead" >&2
    set -- --headless --autoplay --levels 3
  fi
fi
exec ./build/app/crowdrun "$@"
