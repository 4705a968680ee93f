#!/usr/bin/env bash
# Cross-builds Velmora for the handheld and runs its unit tests on the build
# machine through qemu's user mode, in the build root (scripts/release/build-root.sh:
# CTest and the test discovery run every ARM program through the emulator
# that the architecture's toolchain file names, cmake/toolchains/ARCH.cmake).
#
# Only the tests labelled unit run here: the program and window tests start
# the program on the dummy driver or under Xvfb, which on this machine is an
# x86 process's job, so the cross build does not build them and they stay
# with the native build (scripts/test.sh).
#
#   test-arm.sh [armhf|arm64]   (armhf by default)
source "$(dirname "$0")/../lib.sh"
start=$(date +%s)
bash scripts/release/build-arm.sh "${1:-armhf}" --test
echo "ARM build and unit tests (${1:-armhf}): $(($(date +%s) - start)) s"
