#!/usr/bin/env bash
# Installs what building needs, then configures and builds Velmora out of tree
# in build/ (Release). A new build folder holds the program only, unless the
# options given ask for more (-DVELMORA_TESTS=ON, -DVELMORA_BENCHMARKS=ON, as
# scripts/test.sh does); one configured before keeps its choices.
source "$(dirname "$0")/lib.sh"
need_packages run
first_configuration=()
[ -f "$velmora_build/CMakeCache.txt" ] || first_configuration=(-DVELMORA_TESTS=OFF)
cmake -S . -B "$velmora_build" -DCMAKE_BUILD_TYPE=Release "${first_configuration[@]}" "$@" >/dev/null
cmake --build "$velmora_build" -j"$velmora_jobs"
