#!/usr/bin/env bash
# Builds the release and the sanitizer configurations side by side, runs both test suites and
# then every fuzz target for a short, bounded time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

echo "test: checking the format"
git ls-files -- '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

jobs=$(nproc)
half=$(( jobs > 2 ? jobs / 2 : 1 ))

cmake --preset release >/dev/null
cmake --preset asan >/dev/null
cmake --build --preset release -j "$half" &
release_build=$!
cmake --build --preset asan -j "$half" &
asan_build=$!
wait $release_build
wait $asan_build

ctest --preset release -j "$half" &
release_tests=$!
ctest --preset asan -j "$half" &
asan_tests=$!
status=0
wait $release_tests || status=1
wait $asan_tests || status=1
[ $status -eq 0 ] || { echo "test: tests failed"; exit 1; }

# What the client costs while nobody plays (main menu, standing in the demo world; SDL's default
# audio and the dummy driver), printed for the log. It fails only when a figure is five times
# its goal or more, so that a loaded machine does not fail the run over noise.
/usr/bin/python3 scripts/idle-cost.py --build build/release --check --slack 5 || { echo "test: the idle cost is far over its goals"; exit 1; }

if ls fuzz/*.cpp >/dev/null 2>&1; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
    # Each target runs for a bounded time on its own corpus folder (plus the seeds under
    # fuzz/corpus/NAME when there are any); several run side by side. After each run its speed
    # is printed: libFuzzer's count of executed inputs over the run's time (or, when the count
    # is missing, the last exec/s libFuzzer logged).
    fuzz_one() {
        target=$1
        name=$(basename "$target")
        log="build/fuzz/$name.log"
        mkdir -p "build/fuzz/corpus/$name"
        args=("build/fuzz/corpus/$name")
        [ -d "fuzz/corpus/${name#fuzz_}" ] && args+=("fuzz/corpus/${name#fuzz_}")
        start=$(date +%s.%N)
        if "$target" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${args[@]}" >"$log" 2>&1; then
            end=$(date +%s.%N)
            units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -1)
            if [ -n "$units" ]; then
                speed=$(awk -v u="$units" -v s="$start" -v e="$end" 'BEGIN { t = e - s; printf "%d", (t > 0 ? u / t : 0) }')
            else
                speed=$(grep -o 'exec/s: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
            fi
            echo "test: fuzzed $name: ${speed:-unknown} exec/s${units:+ ($units inputs)}"
        else
            tail -50 "$log"
            echo "test: $name failed"
            return 1
        fi
    }
    export -f fuzz_one
    ls build/fuzz/fuzz/fuzz_* | xargs -P "$half" -I{} bash -c 'fuzz_one {}' || { echo "test: fuzzing failed"; exit 1; }
fi
echo "test: all passed"
