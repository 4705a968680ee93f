#!/usr/bin/env python3
"""Prints each benchmark's median beside its bare reference's, with their ratio
and the goal it meets or misses.

    benchmark_ratios.py JSON

JSON is Google Benchmark's output of a run with repetitions (bench.sh's):
the medians of NAME/velmora and NAME/reference are compared.
"""
import json, sys

# Goals, each against a reference that does the same work: for a rate (step)
# the least share of the reference's speed, for a time the most multiple of
# the reference's time.
goals = {"step": 0.9, "render/typical": 1.05, "render/full": 1.05, "startup": 1.1}

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        runs[b["run_name"]] = b

def describe(b):
    if "instructions/s" in b:
        return "%.1f M instructions/s" % (b["instructions/s"] / 1e6)
    return "%.3g %s" % (b["real_time"], b["time_unit"])

print("%-16s %24s %24s %8s  %s" % ("benchmark", "velmora", "reference", "ratio", "goal"))
for name in sorted({n.rsplit("/", 1)[0] for n in runs}):
    subject, reference = runs.get(name + "/velmora"), runs.get(name + "/reference")
    if not subject or not reference:
        continue
    goal = goals.get(name)
    if "instructions/s" in subject:  # a rate: higher is better, shown as a speed ratio
        ratio, text = subject["instructions/s"] / reference["instructions/s"], "x speed"
        met = goal is not None and ratio >= goal
        goal = ">= %g" % goal if goal is not None else ""
    else:                            # a time: lower is better
        ratio, text = subject["real_time"] / reference["real_time"], "x time"
        met = goal is not None and ratio <= goal
        goal = "<= %g" % goal if goal is not None else ""
    verdict = (" met" if met else " MISSED") if goal else ""
    print("%-16s %24s %24s %7.2f%s  %s%s" % (name, describe(subject), describe(reference), ratio,
                                             text[0], goal + " " + text[2:] if goal else "", verdict))
