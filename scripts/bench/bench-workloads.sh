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

python3 - "$work" <<'PY'
import re, sys

work = sys.argv[1]

sys.path.insert(0, "scripts")
from callgrind_tree import callers

def calls_and_cost(tree, callee):
    # The calls of callee from every caller, and their inclusive cost.
    calls = cost = 0
    for function, group in callers(tree):
        name = function.split("(")[0].split(" [")[0]
        if name.endswith(callee) or name.startswith(callee + "."):
            calls += sum(c for _, _, c in group)
            cost += sum(i for i, _, _ in group)
    return calls, cost

def figures(name):
    total = int(re.search(r"^summary: (\d+)", open("%s/%s" % (work, name)).read(), re.M).group(1))
    tree = open("%s/%s.tree" % (work, name)).read()
    steps, _ = calls_and_cost(tree, "SDL_PollEvent")
    frames, frame_cost = calls_and_cost(tree, "drawSprite")
    return total / steps, (frame_cost / frames if frames else None)

print("%-18s %12s %12s %7s %14s %14s %7s" % ("workload", "per step", "reference", "ratio",
                                            "per frame", "reference", "ratio"))
for workload in ["compute", "idle", "sprite-on-picture", "full-picture", "digit"]:
    v_step, v_frame = figures(workload + ".velmora")
    r_step, r_frame = figures(workload + ".reference")
    frame = ("%14.0f %14.0f %6.3fx" % (v_frame, r_frame, v_frame / r_frame)) if v_frame and r_frame else ""
    print("%-18s %12.1f %12.1f %6.3fx %s" % (workload, v_step, r_step, v_step / r_step, frame))
PY
