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

if ls fuzz/*.cpp >/dev/null 2>&1; then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
    # Each target runs for a bounded time on its own corpus folder (plus the seeds under
    # fuzz/corpus/NAME when there are any); several run side by side.
    fuzz_one() {
        target=$1
        name=$(basename "$target")
        mkdir -p "build/fuzz/corpus/$name"
        args=("build/fuzz/corpus/$name")
        [ -d "fuzz/corpus/${name#fuzz_}" ] && args+=("fuzz/corpus/${name#fuzz_}")
        if "$target" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 "${args[@]}" >"build/fuzz/$name.log" 2>&1; then
            echo "test: fuzzed $name"
        else
            tail -50 "build/fuzz/$name.log"
            echo "test: $name failed"
            return 1
        fi
    }
    export -f fuzz_one
    ls build/fuzz/fuzz/fuzz_* | xargs -P "$half" -I{} bash -c 'fuzz_one {}' || { echo "test: fuzzing failed"; exit 1; }
fi
echo "test: all passed"
