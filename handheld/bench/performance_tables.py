#!/usr/bin/env python3
"""Makes the handheld benchmark's tables from the guest's serial log, prints
them and, unless this is a smoke run, writes them into their section of
docs/PERFORMANCE.md (run.sh's last step, before performance_headline.py).

    performance_tables.py LOG SECONDS SECTION COMMAND SMOKE

LOG is the guest's serial log with its @@bench, @@first-frame and @@probe
lines, SECONDS the window each run counted (10, 1 in a smoke run), SECTION the section's marker
name, COMMAND the command line the section cites, SMOKE 1 for a smoke run.
"""
import re, sys

log, measure, section, command, smoke = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5] == "1"
runs, first_frames, probes = {}, {}, {}
for line in open(log, errors="replace"):
    m = re.search(r"@@bench (\S+) (\S+) (\d+) (\S+) (\S+) \d+ (\d+)", line)
    if m:
        runs[(m.group(1), m.group(2))] = (int(m.group(3)), m.group(4), m.group(5), int(m.group(6)))
    m = re.search(r"@@first-frame (\S+) (\S+) (\d+)", line)
    if m:
        first_frames[(m.group(1), m.group(2))] = int(m.group(3))
    m = re.search(r"@@probe (\S+) \S+ (\d+) (\d+)", line)
    if m:
        probes[m.group(1)] = int(m.group(3)) / int(m.group(2))

def per(total, count):
    return total / count if count else float("nan")

# Instructions per 10 s of guest time. Per step and per frame divide by the
# reference's counts, for both programs: paced alike, they run the same
# number of steps and frames to within the difference in the time their 101
# steps between two pacing checks take (see PERFORMANCE.md). A program that
# uses nearly all of the guest's billion instructions a second is saturated:
# there its count over the window says nothing of its cost, and the ratio is
# that of the instructions per frame shown, each program's own frames
# (counted by flip-watch.so) dividing its own count; such a workload's
# frames come after a fixed number of instructions each, so a frame's share
# of steps is the same in both programs.
scale = 10 / measure
capacity = 1e9 * measure
# The digit's reference has no frame buffer to scan, so its goal is wider.
goals = {"digit": 1.08}
rows = ["| workload | Velmora, instructions / 10 s | reference | ratio (goal <= 1.05, digit <= 1.08) | steps / 10 s "
        "| per step: Velmora | reference | frames / 10 s | per frame: Velmora | reference | above the reference, per frame |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
for workload in ["compute", "idle", "draw", "full", "digit", "demo"]:
    velmora = runs.get((workload, "velmora"))
    reference = runs.get((workload, "reference"))
    if velmora is None:
        continue
    v = velmora[0] * scale
    if reference is None:
        rows.append("| %s | %.2f M | | | | | | | | | |" % (workload, v / 1e6))
        continue
    r = reference[0] * scale
    steps, frames = int(reference[1]) * scale, int(reference[2]) * scale
    saturated = max(velmora[0], reference[0]) > 0.95 * capacity
    goal = goals.get(workload, 1.05)
    if saturated:
        value = per(v, velmora[3]) / per(r, reference[3]) if velmora[3] and reference[3] else float("nan")
        ratio = "%.3f %s, saturated: per frame" % (value, "met" if value <= goal else "MISSED")
    else:
        ratio = "%.3f %s" % (v / r, "met" if v / r <= goal else "MISSED")
    # Saturated, Velmora runs its own number of steps, which nothing counts,
    # and shows its own number of frames, which flip-watch.so counts.
    mine = (lambda text: "") if saturated else (lambda text: text)
    frame_cells = ("%.0f" % frames, mine("%.0f" % per(v, frames)), "%.0f" % per(r, frames),
                   mine("%.0f" % per(v - r, frames))) if frames else ("-", "", "", "")
    if saturated and frames:
        own = velmora[3] * scale
        frame_cells = ("%.0f (Velmora %.0f)" % (frames, own), "%.0f" % per(v, own), "%.0f" % per(r, frames),
                       "%.0f" % (per(v, own) - per(r, frames)))
    rows.append("| %s | %.2f M | %.2f M | %s | %.0f | %s | %.0f | %s | %s | %s | %s |" % (
        workload, v / 1e6, r / 1e6, ratio, steps, mine("%.0f" % per(v, steps)), per(r, steps), *frame_cells))

# The stack by itself: start-up, and the probe's rounds less the sleep and
# the drain that each of them includes.
def figure(value):
    if value != value:
        return "-"  # not run (the smoke run leaves some out)
    return "%.2f M" % (value / 1e6) if value >= 1e6 else "%.0f" % value
drain, idle, flip, cell = (probes.get(mode, float("nan")) for mode in ("drain", "idle", "flip", "cell"))
def first_frame(label, program):
    return figure(first_frames.get((label, program), float("nan")))
stack = ["| the SDL 1.2 beneath, instructions | Velmora | reference or probe |", "|---|---:|---:|",
         "| start-up to the first frame shown (digit) | %s | %s |" % (
             first_frame("digit", "velmora"), first_frame("digit", "reference"))]
if ("digit:cold", "velmora") in first_frames:
    stack.append("| the same with mesa's shader cache off (`MESA_SHADER_CACHE_DISABLE=true`), as at the first start | %s | %s |" % (
        first_frame("digit:cold", "velmora"), first_frame("digit:cold", "reference")))
stack += [
         "| one event drain (`SDL_PollEvent` until the queue is empty) | | %s |" % figure(drain),
         "| showing a frame (`SDL_Flip` of 320x240) | | %s |" % figure(flip - idle),
         "| showing it with one 2x2 cell changed (`SDL_UpdateRect`) | | %s |" % figure(cell - idle),
         "| the difference: what grows with the picture's size | | %s |" % figure(flip - cell)]
table = "\n".join(rows) + "\n\n" + "\n".join(stack)
print(table)
if smoke:
    sys.exit(0)

# The tables replace those of their section in docs/PERFORMANCE.md, between
# two marker comments.
path = "docs/PERFORMANCE.md"
begin, end = "<!-- bench-handheld %s begin -->" % section, "<!-- bench-handheld %s end -->" % section
text = open(path).read()
block = "%s\n`%s`:\n\n%s\n%s" % (begin, command, table, end)
if begin in text and end in text:
    text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
else:
    text = text.rstrip("\n") + "\n\n" + block + "\n"
open(path, "w").write(text)
