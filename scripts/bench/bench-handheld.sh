#!/usr/bin/env bash
# What Velmora costs on the emulated ARM handheld, in ARM instructions,
# beside bare references. The benchmark is handheld/bench/run.sh, its options
# and settings are described there and in handheld/README.md:
#
#   bench-handheld.sh [--smoke | --runs FILE]
source "$(dirname "$0")/../lib.sh"
source handheld/bench/run.sh
