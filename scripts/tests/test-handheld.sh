#!/usr/bin/env bash
# The commit's package on the emulated ARM handheld, checked there; ends with
# "N passed, N failed". The stage is handheld/checks/run.sh, its options and
# settings are described there and in handheld/README.md:
#
#   test-handheld.sh [--screenshot]
#   VELMORA_HANDHELD_SYSTEM=trixie-arm64 test-handheld.sh
source "$(dirname "$0")/../lib.sh"
source handheld/checks/run.sh
