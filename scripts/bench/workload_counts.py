#!/usr/bin/env python3
"""Prints the instructions per step and per frame of each handheld workload,
the program's beside its bare reference's, from their callgrind files
(bench-workloads.sh's).

    workload_counts.py WORK

WORK/WORKLOAD.velmora and WORK/WORKLOAD.reference are the callgrind files of
the window, each with its caller tree beside it as NAME.tree.
"""
import re, sys

from callgrind_tree import callers

work = sys.argv[1]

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
