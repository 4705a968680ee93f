#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs it on the demo ROM.
source "$(dirname "$0")/lib.sh"
need_packages run
bash scripts/build.sh -DVELMORA_TESTS=OFF
exec "$velmora_build/velmora" roms/demo.ch8
