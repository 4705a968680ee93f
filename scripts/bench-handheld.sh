#!/usr/bin/env bash
# What Velmora costs on the emulated handheld, in ARM instructions: exact and
# the same on every host and every run. The guest is the handheld stage's
# (scripts/handheld-guest.sh: its cached root and kernel, the armhf package)
# run with one CPU and -icount shift=0, under which the guest's clock
# advances one nanosecond per instruction executed, so a process's CPU time
# in /proc/PID/schedstat is the number of instructions it executed.
#
# Each workload (a ROM of the project's own) runs on the framebuffer console,
# first in Velmora, then in its bare reference (bench/handheld/BareWorkload.c:
# the same work, the same SDL calls, nothing else): settle 3 s, read, measure
# 10 s, read again. The table of instructions per 10 s, per step and per
# frame is printed and written to docs/PERFORMANCE.md.
#
#   bench-handheld.sh           the table, into docs/PERFORMANCE.md too
#   bench-handheld.sh --smoke   1 s windows, the table printed only: a check
#                               that everything runs, not a measurement
#
# VELMORA_HANDHELD_MACHINE=virt runs the virt board instead, whose
# framebuffer is 32 bits per pixel; its table goes to PERFORMANCE.md's
# section for that board. VELMORA_HANDHELD_SYSTEM=trixie-arm64 runs the
# Debian 13 arm64 guest (sdl12-compat on SDL 2's kmsdrm) with the arm64
# build and package; its table has a section of its own.
source "$(dirname "$0")/lib.sh"

settle=3
measure=10
smoke=0
if [ "${1:-}" = --smoke ]; then
  settle=1
  measure=1
  smoke=1
fi

need_packages test

# The ARM build holds the program and the bare reference. The package is the
# handheld stage's when it is newer than the ARM program, else one made here.
source scripts/handheld-guest.sh
bash scripts/build-arm.sh "$handheld_architecture" >/dev/null
arm_build=$(arm_build_folder "$handheld_architecture")
run=$(mktemp -d /tmp/velmora-bench-handheld-XXXXXX)
remove_on_exit "$run"
deb=$(ls "$velmora_build"/packages/$(handheld_deb_pattern) 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ] || [ "$arm_build/velmora" -nt "$deb" ]; then
  (cd "$arm_build" && cpack -G DEB -B "$run/package" >/dev/null)
  deb=$(ls "$run"/package/$(handheld_deb_pattern))
fi

handheld_prepare

# The workloads and their ROMs in bench/roms/; the shipped demo runs in Velmora only.
workloads=(compute idle draw full digit)
rom_source() {  # workload
  case "$1" in
    draw) echo bench/roms/sprite-on-picture.hex ;;
    full) echo bench/roms/full-picture.hex ;;
    *) echo "bench/roms/$1.hex" ;;
  esac
}
# The digit's picture is its one sprite: its reference looks at no other
# cell, the floor of what a frame costs (bench/handheld/BareWorkload.c).
reference_options() {  # workload
  [ "$1" != digit ] || echo --sprite-only
}

stage=$run/layer
handheld_stage "$stage"
bench=$stage/handheld/bench
mkdir -p "$bench"
cp "$deb" "$stage/handheld/debs/"
install -m 644 bench/handheld/guest-bench "$stage/handheld/checks"
install -m 755 "$arm_build/bench/handheld/bare-workload" "$bench/bare-workload"
for workload in "${workloads[@]}"; do
  hex_to_rom "$(rom_source "$workload")" "$bench/$workload.ch8"
  printf '%s velmora\n%s reference %s\n' "$workload" "$workload" "$(reference_options "$workload")"
done > "$bench/runs"
cp roms/demo.ch8 "$bench/demo.ch8"
echo "demo velmora" >> "$bench/runs"
echo "$settle $measure" > "$bench/window"
handheld_layer "$stage" "$run/layer.cpio"
handheld_initrd "$run/initrd" "$run/layer.cpio"

runs=$(wc -l < "$bench/runs")
echo "bench-handheld: $handheld_machine, $runs runs of $settle + $measure s (guest time), -icount shift=0" >&2
status=0
handheld_session --initrd "$run/initrd" --out "$run/session" --timeout $((240 + runs * (settle + measure) * 6)) \
  --idle $((90 + (settle + measure) * 6)) -- -icount shift=0 >"$run/session.out" || status=$?
if [ "$status" != 0 ] || ! grep -q '@@bench' "$run/session/serial.log"; then
  cat "$run/session.out" >&2
  tail -n 20 "$run/session/serial.log" >&2
  echo "bench-handheld: the guest did not finish its runs" >&2
  exit 1
fi

command_line="VELMORA_HANDHELD_MACHINE=$handheld_machine bash scripts/bench-handheld.sh"
[ "$handheld_machine" = vexpress ] && command_line="bash scripts/bench-handheld.sh"
# The Debian 12 boards keep their sections' names; other systems' carry theirs.
section=$handheld_machine
if [ "$handheld_system" != bookworm-armhf ]; then
  section=$handheld_system-$handheld_machine
  command_line="VELMORA_HANDHELD_SYSTEM=$handheld_system bash scripts/bench-handheld.sh"
fi
python3 - "$run/session/serial.log" "$measure" "$section" "$command_line" "$smoke" <<'PY'
import re, sys

log, measure, machine, command, smoke = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5] == "1"
runs = {}
for line in open(log, errors="replace"):
    m = re.search(r"@@bench (\S+) (\S+) (\d+) (\S+) (\S+)", line)
    if m:
        runs[(m.group(1), m.group(2))] = (int(m.group(3)), m.group(4), m.group(5))

def per(total, count):
    return total / count if count else float("nan")

# Instructions per 10 s of guest time. Per step and per frame divide by the
# reference's counts, for both programs: paced alike, they run the same
# number of steps and frames to within the difference in the time their 101
# steps between two pacing checks take (see PERFORMANCE.md). A program that
# uses nearly all of the guest's billion instructions a second is saturated:
# there its count over the window says nothing of its cost.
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
    ratio = "saturated" if saturated else "%.3f %s" % (v / r, "met" if v / r <= goal else "MISSED")
    # Saturated, Velmora runs its own number of steps, which nothing counts.
    mine = (lambda text: "") if saturated else (lambda text: text)
    frame_cells = ("%.0f" % frames, mine("%.0f" % per(v, frames)), "%.0f" % per(r, frames),
                   mine("%.0f" % per(v - r, frames))) if frames else ("-", "", "", "")
    rows.append("| %s | %.2f M | %.2f M | %s | %.0f | %s | %.0f | %s | %s | %s | %s |" % (
        workload, v / 1e6, r / 1e6, ratio, steps, mine("%.0f" % per(v, steps)), per(r, steps), *frame_cells))
table = "\n".join(rows)
print(table)
if smoke:
    sys.exit(0)

# The table replaces the one of its board in docs/PERFORMANCE.md, between
# two marker comments.
path = "docs/PERFORMANCE.md"
begin, end = "<!-- bench-handheld %s begin -->" % machine, "<!-- bench-handheld %s end -->" % machine
text = open(path).read()
block = "%s\n`%s`:\n\n%s\n%s" % (begin, command, table, end)
if begin in text and end in text:
    text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
else:
    text = text.rstrip("\n") + "\n\n" + block + "\n"
open(path, "w").write(text)
PY
