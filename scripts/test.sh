#!/usr/bin/env bash
# Installs what is missing, builds Velmora with its tests and runs them all,
# then does the same for the handheld's ARM build (unit tests under qemu) and
# builds and checks the Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh -DVELMORA_TESTS=ON
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/test-arm.sh
bash scripts/package.sh
