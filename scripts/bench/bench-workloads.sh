#!/usr/bin/env bash
# The handheld's workloads on this machine, counted by valgrind: the built
# program and its bare reference (handheld/bench/BareWorkload.c) each run one
# ROM of bench/roms/ on SDL's dummy video driver under callgrind, which
# counts only during a window after 3 s of settling (lib.sh's
# callgrind_window). Prints the instructions
# per step (all of them, over the SDL_PollEvent calls: one per step when no
# event is queued) and per frame (the sprite draw with its frame, per call).
# The counts are exact for the code that ran; under valgrind the program runs
# slower than its pacing, so they say nothing about instructions per second.
#
#   bench-workloads.sh [seconds of the window, default 4]
source "$(dirname "$0")/../lib.sh"
window=${1:-4}
need_packages profile
bash scripts/build.sh -DVELMORA_HANDHELD_REFERENCES=ON >/dev/null
work=$(mktemp -d /tmp/velmora-workloads-XXXXXX)
remove_on_exit "$work"

# count NAME PROGRAM [OPTIONS] ROM: the callgrind file of the window, as
# $work/NAME, and its caller tree, as $work/NAME.tree.
count() {
  local name=$1
  shift
  callgrind_window "$work/$name" 3 "$window" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@"
  callgrind_annotate --tree=caller --inclusive=yes --threshold=100 "$work/$name" > "$work/$name.tree" 2>/dev/null
}

# The digit's picture is its one sprite: its reference looks at no other
# cell, the floor of what a frame costs (handheld/bench/BareWorkload.c).
for workload in compute idle sprite-on-picture full-picture digit; do
  options=()
  [ "$workload" != digit ] || options=(--sprite-only)
  hex_to_rom "bench/roms/$workload.hex" "$work/$workload.ch8"
  count "$workload.velmora" "$velmora_build/velmora" "$work/$workload.ch8"
  count "$workload.reference" "$velmora_build/handheld/bench/bare-workload" "${options[@]}" "$work/$workload.ch8"
done

python3 scripts/bench/workload_counts.py "$work"
