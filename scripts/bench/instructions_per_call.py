#!/usr/bin/env python3
"""Prints the instructions executed per Cpu::step and per Cpu::render beside
those of the bare references, from callgrind_annotate's caller trees.

    instructions_per_call.py STEP_TREE RENDER_TYPICAL_TREE RENDER_FULL_TREE

Each file is the inclusive caller tree (callgrind_annotate --tree=caller
--inclusive=yes) of one benchmark run under callgrind (bench-instructions.sh's).
"""
import sys

from callgrind_tree import callers

def per_call(text, callee, caller):
    # The inclusive cost of callee per call, as called from caller.
    for function, group in callers(text):
        if callee in function:
            for cost, who, calls in group:
                if caller in who:
                    return cost / calls
    return float("nan")

step, render_typical, render_full = (open(path).read() for path in sys.argv[1:4])
rows = [
    ("step", per_call(step, "Cpu::step()", "stepCpu"), per_call(step, "bareStep", "stepReference"), "per instruction"),
    ("render/typical", per_call(render_typical, "Cpu::render()", "renderCpu"),
     per_call(render_typical, "bareFrame", "renderReference"), "per frame"),
    ("render/full", per_call(render_full, "Cpu::render()", "renderCpu"),
     per_call(render_full, "bareFrame", "renderReference"), "per frame"),
]
print("%-16s %14s %14s %7s" % ("instructions", "velmora", "reference", "ratio"))
for name, subject, reference, unit in rows:
    print("%-16s %14.1f %14.1f %6.2fx  %s" % (name, subject, reference, subject / reference, unit))
