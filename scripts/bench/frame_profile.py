#!/usr/bin/env python3
"""Prints where one run's frames spent their instructions, from its callgrind
files (profile-draw.sh's): the frames shown, the instructions per frame of
the main thread and of the others, by library, and the named functions that
take at least 2 % of a frame.

    frame_profile.py WORK NAME

WORK/NAME-01 is the main thread's callgrind file, WORK/NAME-02 ... the
other threads'.
"""
import collections, glob, os, re, subprocess, sys

from callgrind_tree import callers

work, name = sys.argv[1], sys.argv[2]
_listed = re.compile(r"^\s*([\d,]+) \([^)]*\)\s+[^:\s]*:(.+) \[([^\]]+)\]\s*$")

def annotate(path, *options):
    return subprocess.run(["callgrind_annotate", "--threshold=100"] + list(options) + [path],
                          capture_output=True, text=True, check=True).stdout

def total(path):
    return int(re.search(r"^summary: (\d+)", open(path).read(), re.M).group(1))

def listed(text):
    # (cost, function, library) of every function in a flat listing.
    for line in text.split("\n"):
        m = _listed.match(line)
        if m:
            yield int(m.group(1).replace(",", "")), m.group(2), os.path.basename(m.group(3))

def by_library(paths):
    # Instructions executed in each library. The functions that were already
    # running when the counts were zeroed (main and what called it) show the
    # whole window as their own: they are left out.
    libraries = collections.Counter()
    for path in paths:
        whole = total(path)
        for cost, _, library in listed(annotate(path, "--inclusive=no")):
            if cost < 0.99 * whole:
                libraries[library] += cost
    return libraries

def per_frame(libraries, frames, least):
    return ", ".join("%s %.0f" % (library if library != "???" else "generated code", cost / frames)
                     for library, cost in libraries.most_common() if cost >= least)

main_path = "%s/%s-01" % (work, name)
other_paths = [path for path in sorted(glob.glob("%s/%s-*" % (work, name))) if path != main_path]
frames = sum(sum(calls for _, _, calls in group)
             for function, group in callers(annotate(main_path, "--tree=caller", "--inclusive=yes"))
             if function == "SDL_Flip")
if not frames:
    print("no frame was shown in the window")
    sys.exit()
main = total(main_path)
others = sum(total(path) for path in other_paths)
print("%d frames; per frame: main thread %.0f instructions, other threads %.0f" % (frames, main / frames, others / frames))
print("  main thread by library: " + per_frame(by_library([main_path]), frames, main / 100))
if others:
    print("  other threads by library: " + per_frame(by_library(other_paths), frames, others / 100))

# Above the frame: what holds the whole run, not a part of a frame.
whole_run = {"main", "(below main)", "__libc_start_main@@GLIBC_2.34", "runVelmora(int, char**)"}
seen = set()
for cost, function, library in listed(annotate(main_path, "--inclusive=yes")):
    if function.startswith("0x") or function in whole_run or cost < main / 50 or (function, library) in seen:
        continue
    seen.add((function, library))
    print("  %10.0f  %-45s %s" % (cost / frames, function, library))
