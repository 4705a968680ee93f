#!/usr/bin/env bash
# Cross-builds Velmora for the handheld in the build root (scripts/release/build-root.sh),
# with the armhf or arm64 preset (CMakePresets.json): in build-arm/ for 32-bit
# ARM (armhf, the default) or build-arm64/ for 64-bit ARM:
#   build-arm/velmora               the program
#   build-arm/tests/velmora_tests   its unit tests (scripts/tests/test-arm.sh runs them)
#   build-arm/handheld/bench/       the bare references of the handheld benchmark
# The packages are not made here but by scripts/package.sh.
#
#   build-arm.sh [armhf|arm64] [--test]   --test: and run the unit tests under qemu
source "$(dirname "$0")/../lib.sh"
architecture=armhf
case "${1:-}" in
  armhf|arm64) architecture=$1; shift ;;
esac
bash scripts/release/build-root.sh build "$architecture" "$@"
