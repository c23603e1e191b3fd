#!/usr/bin/env bash
# Soak: the autoplay bot plays levels on the default, the simulated-SDK, the offline and (with
# a JVM) the JNI paths, side by side, each with a random seed and a fresh settings store. Any
# crash, sanitizer report or stuck run fails it; the failing path's command line and the tail
# of its log are printed.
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

declare -A args=([default]="" [simulated]="--sdk simulated" [offline]="--offline" [jni]="--sdk jni")
# The JVM takes SIGSEGV for its own null checks, and LeakSanitizer cannot stop its threads.
declare -A asan=([jni]="handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:abort_on_error=1")
paths="default simulated offline"
# The JNI path where the build has the bridge and the machine a JVM.
if ASAN_OPTIONS="${asan[jni]}" "$bin" --headless --sdk jni --frames 1 --log-level error \
    --data-dir "$work/probe" > /dev/null 2>&1; then
    paths="$paths jni"
else
    echo "soak: no JVM or no JNI bridge here, the jni path is left out"
fi
declare -A pids cmds
for path in $paths; do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    cmd="$bin --headless --autoplay --levels $levels --seed $seed ${args[$path]} --data-dir $work/$path --log-level warning"
    cmds[$path]="$cmd"
    echo "soak: $path: $cmd"
    # shellcheck disable=SC2086
    ASAN_OPTIONS="${asan[$path]:-$ASAN_OPTIONS}" $cmd > "$work/$path.out" 2> "$work/$path.err" &
    pids[$path]=$!
done

failed=0
for path in $paths; do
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
