#!/usr/bin/env bash
# Builds the library, the program and the unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs every test there. Any
# report ends the test that caused it with a failure.
source "$(dirname "$0")/lib.sh"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=ON -DVELMORA_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$velmora_jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
run_tests build-sanitize unit program window
