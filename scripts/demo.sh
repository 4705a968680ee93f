#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs it on the demo ROM.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh -DVELMORA_TESTS=OFF
exec build/velmora roms/demo.ch8
