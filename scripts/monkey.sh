#!/usr/bin/env bash
# The monkey for longer: builds the sanitizer client and the end-to-end tests, then lets random
# keys, clicks, double clicks, drags and typed lines loose on the demo world under Xvfb.
#   bash scripts/monkey.sh [SECONDS [SEED]]     (default 1800 s and a random seed)
# A failure names its seed; running again with that seed repeats the run's input. Screenshots
# and the program's output are kept under build/asan/e2e-shots/monkey.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "${JOBS:-$(nproc)}" --target korvane e2e_tests fixtures
export KORVANE_MONKEY_SECONDS="${1:-1800}"
if [ -n "${2:-}" ]; then
    export KORVANE_MONKEY_SEED="$2"
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-display.supp:print_suppressions=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export KORVANE_FIXTURE_DIR="$PWD/build/asan/fixtures/install"
cd build/asan
exec ./tests/e2e_tests --gtest_filter='MonkeyTest.*'
