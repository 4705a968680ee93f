#!/usr/bin/env bash
# Installs what is missing, builds Velmora with its tests and runs them all:
# the normal build, then the sanitizer build, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh -DVELMORA_TESTS=ON
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/test-sanitizers.sh
bash scripts/test-fuzz.sh
