#!/usr/bin/env bash
# Soak: the autoplay bot plays levels on the default, the simulated-SDK and the offline paths,
# side by side, each with a random seed and a fresh settings store. Any crash, sanitizer report
# or stuck run fails it; the failing path's command line and the tail of its log are printed.
# Usage: scripts/soak.sh [crowdrun-binary]  (default build-asan/app/crowdrun)
#        CROWDRUN_SOAK_LEVELS=N sets the levels per path (default 8).
set -uo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build-asan/app/crowdrun}"
levels="${CROWDRUN_SOAK_LEVELS:-8}"
[ -x "$bin" ] || { echo "soak: no $bin; build it first" >&2; exit 2; }
: "${ASAN_OPTIONS:=detect_leaks=1:abort_on_error=1}"
: "${UBSAN_OPTIONS:=print_stacktrace=1:halt_on_error=1}"
export ASAN_OPTIONS UBSAN_OPTIONS

work="$(mktemp -d "${TMPDIR:-/tmp}/crowdrun-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT

declare -A args=([default]="" [simulated]="--sdk simulated" [offline]="--offline")
declare -A pids cmds
for path in default simulated offline; do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    cmd="$bin --headless --autoplay --levels $levels --seed $seed ${args[$path]} --data-dir $work/$path --log-level warning"
    cmds[$path]="$cmd"
    echo "soak: $path: $cmd"
    # shellcheck disable=SC2086
    $cmd > "$work/$path.out" 2> "$work/$path.err" &
    pids[$path]=$!
done

failed=0
for path in default simulated offline; do
    wait "${pids[$path]}"
    code=$?
    reason=""
    if [ "$code" -ne 0 ]; then
        reason="exit code $code"
    elif grep -qE 'runtime error:|ERROR: (Address|Leak)Sanitizer|SUMMARY: (Address|Undefined)' "$work/$path.err"; then
        reason="a sanitizer report"
    fi
    summary=$(grep '^autoplay: [0-9]' "$work/$path.out" | tail -1)
    if [ -n "$reason" ]; then
        failed=1
        echo "soak: $path FAILED ($reason): ${cmds[$path]}" >&2
        tail -n 40 "$work/$path.err" >&2
    else
        echo "soak: $path ok: $summary"
    fi
done
exit "$failed"
