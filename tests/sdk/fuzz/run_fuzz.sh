#!/usr/bin/env bash
# Fuzzes the SDK message receiver for a short while: builds the libFuzzer target with clang,
# ASan and UBSan in a folder of its own (configured once, incremental afterwards), then runs it
# on the seed corpus. Exits non-zero on a crash, a leak or a sanitizer report.
# Usage: tests/sdk/fuzz/run_fuzz.sh [build-dir] [libFuzzer options...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
dir="${1:-$root/build-fuzz}"; [ $# -gt 0 ] && shift
for tool in clang clang++ cmake ninja; do
  command -v "$tool" >/dev/null || { echo "run_fuzz.sh: $tool is needed" >&2; exit 1; }
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCROWDRUN_BUILD_TESTS=OFF -DCROWDRUN_BUILD_BENCH=OFF \
    -DCROWDRUN_BUILD_DESKTOP=OFF -DCROWDRUN_SDK_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$dir" -j "${CROWDRUN_JOBS:-2}" --target sdk_receive_fuzzer
# New inputs go to the work corpus in the build folder; the checked-in seeds are only read.
mkdir -p "$dir/fuzz-corpus"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
"$dir/sdk/sdk_receive_fuzzer" "$dir/fuzz-corpus" "$here/corpus" \
  -max_total_time=20 -runs=200000 -max_len=4096 -timeout=10 -print_final_stats=1 "$@"
