#!/usr/bin/env bash
# Counts machine instructions instead of time: runs the step and render
# benchmarks under valgrind's callgrind and prints the instructions executed
# per Cpu::step and per Cpu::render beside the bare references. The counts
# do not depend on how busy the machine is, so they check the ratios of
# scripts/bench.sh when its timings are noisy.
source "$(dirname "$0")/lib.sh"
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
import re, sys

def per_call(text, callee, caller):
    # Lines "<Ir> (..%)  < file:caller (Nx)" above "* file:callee" give the
    # inclusive cost of callee as called from caller, and the call count.
    block = None
    for line in text.split("\n"):
        star = re.match(r"\s*[\d,]+ .*\*\s+\S*?:(.*) \[", line)
        if star:
            if block is not None and callee in star.group(1):
                for ir, who, calls in block:
                    if caller in who:
                        return ir / calls
            block = []
            continue
        call = re.match(r"\s*([\d,]+) .*<\s+\S*?:(.*) \(([\d,]+)x\)", line)
        if call:
            if block is None or (block and not line.strip()):
                block = []
            block.append((int(call.group(1).replace(",", "")), call.group(2), int(call.group(3).replace(",", ""))))
        elif not line.strip():
            block = None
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
