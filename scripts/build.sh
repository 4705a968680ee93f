#!/usr/bin/env bash
# Installs what building needs, then configures and builds Velmora out of tree
# in build/ (Release), with a configure preset of CMakePresets.json: native
# by default, which in a new build directory holds the program only, or test
# (the tests, the benchmarks and the handheld's bare references, as
# scripts/test.sh builds). Further options are CMake's (-DVELMORA_BENCHMARKS=ON);
# a directory configured before keeps its other choices.
#
#   build.sh [--preset native|test] [-DOPTION=VALUE...]
source "$(dirname "$0")/lib.sh"
need_packages run
preset=native
if [ "${1:-}" = --preset ]; then preset=$2; shift 2; fi
first_configuration=()
[ "$preset" != native ] || [ -f "$velmora_build/CMakeCache.txt" ] || first_configuration=(-DVELMORA_TESTS=OFF)
cmake --preset "$preset" "${first_configuration[@]}" "$@" >/dev/null
cmake --build --preset "$preset" -j"$velmora_jobs"
