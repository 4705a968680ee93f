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
remove_on_exit "$out" "$out.step" "$out.render-typical" "$out.render-full"

count() {  # benchmark filter; prints "caller callee Ir-per-call" lines
  valgrind --tool=callgrind --callgrind-out-file="$out" "$velmora_build/bench/velmora_bench" \
    --benchmark_filter="$1" --benchmark_min_time=0.001 >/dev/null 2>&1
  callgrind_annotate --tree=caller --inclusive=yes "$out" 2>/dev/null
}

count 'step/' >"$out.step"
count 'render/typical' >"$out.render-typical"
count 'render/full' >"$out.render-full"
python3 scripts/bench/instructions_per_call.py "$out.step" "$out.render-typical" "$out.render-full"
