#!/usr/bin/env bash
# Installs what is missing, builds Velmora with its tests and runs them all,
# builds and checks the Debian packages, then cross-builds the handheld's ARM
# program and runs its unit tests under qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh -DVELMORA_TESTS=ON
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/package.sh
bash scripts/test-arm.sh
