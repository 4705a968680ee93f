#!/usr/bin/env bash
# Builds the benchmarks and runs them, then prints each figure of Velmora
# beside its bare reference from the same run, with their ratio.
#   scripts/bench/bench.sh [extra benchmark options, e.g. --benchmark_filter=render]
# Each benchmark runs 5 times in random order; the medians are compared.
source "$(dirname "$0")/../lib.sh"
need_packages test
bash scripts/build.sh -DVELMORA_BENCHMARKS=ON >/dev/null
json=$(mktemp /tmp/velmora-bench-XXXXXX.json)
remove_on_exit "$json"
"$velmora_build/bench/velmora_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$json" --benchmark_out_format=json "$@" >/dev/null
python3 scripts/bench/benchmark_ratios.py "$json"
