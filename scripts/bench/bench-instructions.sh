#!/usr/bin/env bash
# Counts machine instructions instead of time: runs the step and render
# benchmarks under valgrind's callgrind and prints the instructions executed
# per Cpu::step and per Cpu::render beside the bare references. The counts
# do not depend on how busy the machine is, so they check the ratios of
# scripts/bench/bench.sh when its timings are noisy.
source "$(dirname "$0")/../lib.sh"
need_packages profile
bash scripts/build.sh -DVELMORA_BENCHMARKS=ON >/dev/null
out=$(mktemp /tmp/velmora-callgrind-XXXXXX)
remove_on_exit "$out"

count() {  # benchmark filter; prints "caller callee Ir-per-call" lines
  valgrind --tool=callgrind --callgrind-out-file="$out" "$velmora_build/bench/velmora_bench" \
    --benchmark_filter="$1" --benchmark_min_time=0.001 >/dev/null 2>&1
  callgrind_annotate --tree=caller --inclusive=yes "$out" 2>/dev/null
}

python3 - <<PY
import sys

sys.path.insert(0, "scripts")
from callgrind_tree import callers

def per_call(text, callee, caller):
    # The inclusive cost of callee per call, as called from caller.
    for function, group in callers(text):
        if callee in function:
            for cost, who, calls in group:
                if caller in who:
                    return cost / calls
    return float("nan")

step = """$(count 'step/')"""
render_typical = """$(count 'render/typical')"""
render_full = """$(count 'render/full')"""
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
PY
