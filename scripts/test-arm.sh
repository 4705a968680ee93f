#!/usr/bin/env bash
# Cross-builds Velmora for the handheld and runs its unit tests on the build
# machine through qemu's user mode (the toolchain file names qemu as the
# emulator, so CTest and the test discovery run every ARM binary through it:
# qemu-arm for armhf and armel, qemu-aarch64 for arm64).
#
# Only the tests labelled unit run here: the program and window tests start
# the program on the dummy driver or under Xvfb, which on this machine is an
# x86 process's job, so the cross build does not build them and they stay
# with the native build (scripts/test.sh).
#
#   test-arm.sh [armhf|arm64|armel] [extra cmake arguments]   (armhf by default)
source "$(dirname "$0")/lib.sh"
build=$(arm_build_folder "${1:-}")
start=$(date +%s)
bash scripts/build-arm.sh "$@"
echo "ARM build (packages, sysroot, compile): $(($(date +%s) - start)) s"
run_tests "$build" unit
