#!/usr/bin/env bash
# Every crowd, start-up and scaling figure of one build tree, or of two side by side, in one run
# on one machine, printed as one Markdown table. Slow (minutes); not part of the test suite.
#
# Usage: scripts/perf_figures.sh BUILD_DIR [BASE_BUILD_DIR]
#   With two trees every measurement alternates between them (base first), so that a change in
#   the machine's load falls on both. Each tree is measured with its own binaries and with the
#   assets of the source tree it was configured from (its CMakeCache.txt).
#
# What it runs, per tree:
#   level_bench N       N = 1000 5000 10000 20000, each size its own process, pinned to one core
#                       with taskset; median of PERF_REPEATS (3) runs for every figure
#   sdk_bench           BM_BilinearToScreen and, where the tree has it, BM_BilinearToScreenFreshPages,
#                       1 and 8 threads (TextureScale 512x512 -> 1080x1920), median of 5
#                       repetitions each; the figure is the ratio of the two
#   gameplay_bench      the lookups among 1,000 and 10,000 runners (bench/gameplay/lookup_bench.cpp),
#                       pinned, median of 5 repetitions; n/a for a tree without them
#   start-up            crowdrun --exit-when-interactive in a window under its own Xvfb, on the
#                       software GL driver (LIBGL_ALWAYS_SOFTWARE=1) and SDL's dummy audio
#                       driver, a fresh data folder each time: the seconds the app prints, median
#                       of 5
#   headless            wall time of crowdrun --headless --frames 3, median of 5
#   autoplay            wall time of crowdrun --headless --autoplay --levels 5 --seed 1, median of 3
#   check-levels        wall time of crowdrun --check-levels (trees that have it), median of 3
# The start-up and headless runs are not pinned: the app starts worker threads on purpose.
#
# Environment: PERF_CORE (default 11) the core for the pinned runs; PERF_SIZES (default
# "1000 5000 10000 20000"); PERF_REPEATS (default 3); PERF_SKIP_CHECK=1 leaves out the level
# checker (seconds a run, half a minute on trees from before the lookups went through the index).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [BASE_BUILD_DIR]" >&2
    exit 2
fi
if [ $# -eq 2 ] && [ "$(realpath "$1")" = "$(realpath "$2")" ]; then
    echo "perf_figures: the two trees are the same folder" >&2
    exit 2
fi
core="${PERF_CORE:-11}"
sizes="${PERF_SIZES:-1000 5000 10000 20000}"
repeats="${PERF_REPEATS:-3}"

work="$(mktemp -d "${TMPDIR:-/tmp}/crowdrun-perf-XXXXXX")"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The trees, base first; each gets a label and its source folder.
trees=()
labels=()
[ $# -eq 2 ] && { trees+=("$2"); labels+=("before"); }
trees+=("$1")
labels+=("$([ $# -eq 2 ] && echo after || echo "$1")")
declare -A src
for t in "${trees[@]}"; do
    for bin in app/crowdrun bench/level_bench bench/sdk_bench; do
        [ -x "$t/$bin" ] || { echo "perf_figures: no $t/$bin; build it first" >&2; exit 2; }
    done
    s="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$t/CMakeCache.txt" 2> /dev/null || true)"
    [ -d "$s/assets" ] || { echo "perf_figures: cannot find the sources of $t" >&2; exit 2; }
    src[$t]="$s"
done
key() { echo "$1" | md5sum | cut -c1-8; }  # a file-name-safe name for a tree

# Seconds of wall time a command takes; nothing (a missing figure) if it fails.
wall() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" > /dev/null 2>&1 || { echo "perf_figures: failed: $*" >&2; return 0; }
    t1=$(date +%s%N)
    awk -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.4f\n", (t1 - t0) / 1e9 }'
}

# An Xvfb of our own on a free display (it picks one and tells us which).
start_xvfb() {
    local fifo="$work/display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$fifo" > /dev/null 2>&1 &
    xvfb_pid=$!
    local n
    read -r -t 20 n < "$fifo" || { echo "perf_figures: Xvfb did not start" >&2; exit 1; }
    display=":$n"
}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "perf_figures: level_bench on core $core, sizes $sizes, $repeats runs each" >&2
for ((r = 1; r <= repeats; ++r)); do
    for n in $sizes; do
        for t in "${trees[@]}"; do
            out="$work/level-$(key "$t")-$n-$r.txt"
            taskset -c "$core" "$t/bench/level_bench" "$n" > "$out" 2> /dev/null ||
                { echo "perf_figures: $t/bench/level_bench $n failed" >&2; exit 1; }
            echo "perf_figures: level_bench $n run $r ($t) done" >&2
        done
    done
done

echo "perf_figures: TextureScale" >&2
for t in "${trees[@]}"; do
    "$t/bench/sdk_bench" --benchmark_filter='BM_BilinearToScreen(FreshPages)?/threads:(1|8)/' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json > "$work/scale-$(key "$t").json" 2> /dev/null
done

echo "perf_figures: lookups among runners" >&2
for t in "${trees[@]}"; do
    [ -x "$t/bench/gameplay_bench" ] || continue
    taskset -c "$core" "$t/bench/gameplay_bench" --benchmark_filter='AmongRunners' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json > "$work/lookup-$(key "$t").json" 2> /dev/null || true
done

echo "perf_figures: start-up in a window" >&2
start_xvfb
for ((r = 1; r <= 5; ++r)); do
    for t in "${trees[@]}"; do
        data="$work/data-startup-$r-$(key "$t")"
        # A start that never becomes interactive shows as a missing figure, not a stuck run.
        SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 DISPLAY="$display" \
            timeout 60 "$t/app/crowdrun" --exit-when-interactive --data-dir "$data" \
            --assets "${src[$t]}/assets" 2> /dev/null |
            sed -n 's/^interactive: main menu after \([0-9.]*\) s.*/\1/p' \
                >> "$work/startup-$(key "$t").txt" || true
    done
done
kill "$xvfb_pid" 2> /dev/null || true
wait "$xvfb_pid" 2> /dev/null || true
xvfb_pid=""

echo "perf_figures: headless runs" >&2
for ((r = 1; r <= 5; ++r)); do
    for t in "${trees[@]}"; do
        wall "$t/app/crowdrun" --headless --frames 3 --data-dir "$work/data-frames-$r-$(key "$t")" \
            --assets "${src[$t]}/assets" >> "$work/frames-$(key "$t").txt"
    done
done
for ((r = 1; r <= 3; ++r)); do
    for t in "${trees[@]}"; do
        wall taskset -c "$core" "$t/app/crowdrun" --headless --autoplay --levels 5 --seed 1 \
            --data-dir "$work/data-auto-$r-$(key "$t")" --assets "${src[$t]}/assets" \
            >> "$work/autoplay-$(key "$t").txt"
    done
done
if [ "${PERF_SKIP_CHECK:-0}" != 1 ]; then
    echo "perf_figures: level checker" >&2
    for ((r = 1; r <= 3; ++r)); do
        for t in "${trees[@]}"; do
            "$t/app/crowdrun" --help 2>&1 | grep -q -- --check-levels || continue
            wall taskset -c "$core" "$t/app/crowdrun" --check-levels \
                --assets "${src[$t]}/assets" >> "$work/check-$(key "$t").txt"
        done
    done
fi

echo "Load average (1, 5, 15 min) at the start: $load_before; at the end: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)."
args=()
for i in "${!trees[@]}"; do args+=("${labels[$i]}=$work/$(key "${trees[$i]}")"); done
python3 - "$work" "$sizes" "${args[@]}" << 'EOF'
import json, os, re, statistics, sys

work, sizes = sys.argv[1], [int(s) for s in sys.argv[2].split()]
trees = [a.split("=", 1) for a in sys.argv[3:]]  # (label, file prefix)

def median(values):
    return statistics.median(values) if values else None

def numbers(path):
    if not os.path.exists(path):
        return []
    return [float(line) for line in open(path) if line.strip()]

row_re = re.compile(r"^(\S.*?)\s+(-?\d+(?:\.\d+)?)$")

def file_of(prefix, kind, suffix=".txt"):
    return f"{os.path.dirname(prefix)}/{kind}-{os.path.basename(prefix)}{suffix}"

def level_runs(prefix, n):
    """One dict of figure -> value per run of level_bench n."""
    runs, r = [], 1
    while os.path.exists(path := file_of(prefix, "level", f"-{n}-{r}.txt")):
        figures = {}
        for text in open(path):
            m = row_re.match(text.rstrip())
            if m and not text.startswith("figure"):
                figures[m.group(1)] = float(m.group(2))
        runs.append(figures)
        r += 1
    return runs

# Every frame of an event a 10,000-runner level has: the issue's "no frame over 16.7 ms".
EVENT_FRAMES = ["spawn: scene switch frame", "spawn: frame after", "leave with N standing",
                "run: x2 gate frame", "run: worst obstacle-hit frame", "run: worst finish frame",
                "run: win panel frame", "leave after the finish", "whole run: worst"]

level = {}  # (label, n) -> list of run dicts
for label, prefix in trees:
    for n in sizes:
        runs = level_runs(prefix, n)
        for f in runs:
            f["worst event frame"] = max(f.get(k, 0) for k in EVENT_FRAMES)
        level[(label, n)] = runs

def fig(label, n, name):
    return median([f[name] for f in level.get((label, n), []) if name in f])

def fmt(v, digits=2):
    if v is None:
        return "n/a"
    if abs(v) >= 100 or float(v).is_integer():
        return f"{v:.0f}"
    return f"{v:.{digits}f}"

labels = [label for label, _ in trees]
head = "| figure | " + " | ".join(labels) + " |"
rule = "|---|" + "---|" * len(labels)

for n in sizes:
    names = []
    for label in labels:
        for f in level[(label, n)]:
            names += [k for k in f if k not in names]
    print(f"\n### level_bench {n:,} runners (ms unless said; median of "
          f"{max(len(level[(l, n)]) for l in labels)} runs)\n")
    print(head)
    print(rule)
    for name in names:
        digits = 3 if "median" in name or "p90" in name else 2
        print(f"| {name} | " + " | ".join(fmt(fig(l, n, name), digits) for l in labels) + " |")

def scale_times(prefix, variant):
    """(1 thread, 8 threads, ratio) in ms of BM_BilinearToScreen<variant>, medians."""
    path = file_of(prefix, "scale", ".json")
    t = {}
    try:
        benchmarks = json.load(open(path)).get("benchmarks", [])
    except (OSError, ValueError):
        benchmarks = []
    for b in benchmarks:
        m = re.match(r"BM_BilinearToScreen(\w*)/threads:(\d+)", b["name"])
        if m and m.group(1) == variant and b.get("aggregate_name") == "median":
            t[int(m.group(2))] = b["real_time"]
    if 1 not in t or 8 not in t:
        return None, None, None
    return t[1], t[8], t[1] / t[8]

print("\n### The issue's figures\n")
print("| figure | target | " + " | ".join(labels) + " |")
print("|---|---|" + "---|" * len(labels))
def line(name, target, values, digits=2):
    print(f"| {name} | {target} | " + " | ".join(fmt(v, digits) for v in values) + " |")

if 5000 in sizes:
    line("x2 gate frame, 5,000 runners (ms)", "≤ 4", [fig(l, 5000, "run: x2 gate frame") for l in labels])
if 10000 in sizes:
    line("worst event frame, 10,000 runners (ms)", "≤ 16.7",
         [fig(l, 10000, "worst event frame") for l in labels])
    for name in EVENT_FRAMES[:-1]:
        line(f"&nbsp;&nbsp;{name}, 10,000 (ms)", "≤ 16.7", [fig(l, 10000, name) for l in labels])
    line("steady 10,000: median (ms)", "≤ 0.5", [fig(l, 10000, "steady at N: median") for l in labels], 3)
    line("steady 10,000: p90 (ms)", "≤ 0.8", [fig(l, 10000, "steady at N: p90") for l in labels], 3)
    line("heap bytes per runner, 10,000", "≤ 1024", [fig(l, 10000, "heap bytes per runner") for l in labels])
if 10000 in sizes and 20000 in sizes:
    ratios = []
    for l in labels:
        a, b = fig(l, 20000, "steady at N: median"), fig(l, 10000, "steady at N: median")
        ratios.append(a / b if a and b else None)
    line("steady median 20,000 / 10,000", "≤ 2.2", ratios)
for variant, pages in [("", "pages the process holds"), ("FreshPages", "fresh pages")]:
    scales = [scale_times(p, variant) for _, p in trees]
    line(f"TextureScale 1 thread, {pages} (ms)", "", [s[0] for s in scales], 1)
    line(f"TextureScale 8 threads, {pages} (ms)", "", [s[1] for s in scales], 1)
    line(f"TextureScale 8 threads vs 1, {pages}", "≥ 4", [s[2] for s in scales])
def lookups(prefix):
    """(benchmark, runners) -> median ns."""
    path = file_of(prefix, "lookup", ".json")
    out = {}
    try:
        benchmarks = json.load(open(path)).get("benchmarks", [])
    except (OSError, ValueError):
        return out
    for b in benchmarks:
        m = re.match(r"BM_(\w+)AmongRunners/runners:(\d+)", b["name"])
        if m and b.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6}.get(b.get("time_unit", "ns"), 1)
            out[(m.group(1), int(m.group(2)))] = b["real_time"] * scale
    return out

found = [lookups(p) for _, p in trees]
for what, name in [("FindObjectOfType", "FindObjectOfType"),
                   ("FindObjectsOfType", "FindObjectsOfType"),
                   ("ListenerOffAndOn", "listener removal and registration")]:
    for n in (1000, 10000):
        line(f"{name} among {n:,} runners (ns)", "", [f.get((what, n)) for f in found], 1)
    line(f"{name}: 10,000 / 1,000 runners", "constant",
         [f[(what, 10000)] / f[(what, 1000)] if (what, 1000) in f and (what, 10000) in f
          else None for f in found])
line("start-up to an interactive main menu (s)", "≤ 0.4",
     [median(numbers(file_of(p, "startup"))) for _, p in trees], 3)
line("crowdrun --headless --frames 3 (s)", "≤ 0.1",
     [median(numbers(file_of(p, "frames"))) for _, p in trees], 3)
line("crowdrun --headless --autoplay --levels 5 --seed 1 (s)", "",
     [median(numbers(file_of(p, "autoplay"))) for _, p in trees], 3)
line("crowdrun --check-levels (s)", "",
     [median(numbers(file_of(p, "check"))) for _, p in trees], 1)
EOF
