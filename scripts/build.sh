#!/usr/bin/env bash
# Configures and builds Velmora out of tree in build/ (Release).
source "$(dirname "$0")/lib.sh"
cmake -S . -B "$velmora_build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$velmora_build" -j"$velmora_jobs"
