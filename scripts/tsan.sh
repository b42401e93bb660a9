#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer in build-tsan/ (JUCE included)
# and runs them, the stress test for RITMOLUX_STRESS_SECONDS (default 300).
# Any report of the sanitizer fails the run. Extra arguments go to the test
# binary, e.g. --gtest_filter='Stress.*'.
#
# CC/CXX pick the compiler on the first configure (gcc 12 or clang 14).
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1

build=build-tsan
jobs="${RITMOLUX_JOBS:-2}"

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DRITMOLUX_TSAN=ON -DRITMOLUX_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j"$jobs" --target ritmolux_tests

# halt_on_error: the first report ends the run with exitcode, so a race can
# never hide in a passing log. second_deadlock_stack: lock-order reports show
# where each lock was taken. The suppressions cover JUCE and library code
# only; each line says why.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 history_size=4 suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}"
export RITMOLUX_STRESS_SECONDS="${RITMOLUX_STRESS_SECONDS:-300}"
# Unit tests never open a window (see tests/CMakeLists.txt): a display that
# does not exist.
export DISPLAY=:4242

log="$build/tsan-run.log"
status=0
"$build/tests/ritmolux_tests" "$@" 2>&1 | tee "$log" || status=$?

# The CTest run fails a test on these lines; here, where one process runs
# every test, the log is searched for them instead.
if grep -qE "Leaked objects detected|JUCE Assertion failure" "$log"; then
    echo "tsan.sh: JUCE reported a leak or a failed assertion (see $log)" >&2
    status=1
fi

exit "$status"
