#!/usr/bin/env bash
# Cross-builds Velmora for the handheld and runs its unit tests on the build
# machine through qemu's user mode (the toolchain file names qemu as the
# emulator, so CTest and the test discovery run every ARM binary through it).
#
# Only the unit tests run here: whole-program tests start the program under
# Xvfb or exec the built binary, which on this machine is an x86 process's
# job, so they stay with the native build (scripts/test.sh).
#
#   test-arm.sh [armhf|armel] [extra cmake arguments]   (armhf by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-arm
[ "${1:-}" = armel ] && build=build-armel
start=$(date +%s)
bash scripts/build-arm.sh "$@"
echo "ARM build (packages, sysroot, compile): $(($(date +%s) - start)) s"
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
(cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" \
   -L '^unit$' -E '^(Program|Hostile|Window)')
