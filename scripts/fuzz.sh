#!/usr/bin/env bash
# Fuzzes the readers of outside input for a short while each: the SDK message receiver and the
# scene-file and prefab reader. Builds the libFuzzer targets with clang, ASan and UBSan into a
# build folder of their own (all cores), then runs each on its seed corpus (read only; new
# inputs go to a work corpus in the build folder). Exits non-zero on a crash, a leak or a
# sanitizer report; libFuzzer leaves the input that did it in the current folder.
# Usage: scripts/fuzz.sh [build-dir [seconds-per-target]]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
dir="${1:-build-fuzz}"
seconds="${2:-20}"
for tool in clang clang++ cmake ninja; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is needed" >&2; exit 1; }
done
CROWDRUN_JOBS="$(nproc)" ./scripts/build.sh "$dir" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCROWDRUN_FUZZ=ON -DCROWDRUN_SANITIZE=ON -DCROWDRUN_BUILD_TESTS=OFF \
  -DCROWDRUN_BUILD_BENCH=OFF -DCROWDRUN_BUILD_DESKTOP=OFF
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# fuzz <target> <longest input> <seed folders...>
fuzz() {
  local target="$1" max_len="$2"; shift 2
  local work="$dir/fuzz-corpus/$target"
  mkdir -p "$work"
  echo "fuzz.sh: $target for ${seconds}s"
  "$dir/tests/fuzz/$target" "$work" "$@" -max_total_time="$seconds" \
    -max_len="$max_len" -timeout=10 -print_funcs=0 -print_final_stats=1
}
fuzz sdk_receive_fuzzer 4096 "$root/tests/fuzz/corpus/sdk_receive"
fuzz scene_file_fuzzer 8192 "$root/tests/fuzz/corpus/scene_file" "$root/assets/scenes" \
  "$root/assets/prefabs"
