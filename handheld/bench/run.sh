# shellcheck shell=bash
# The handheld benchmark, sourced by scripts/bench/bench-handheld.sh after scripts/lib.sh.
# What Velmora costs on the emulated handheld, in ARM instructions: exact and
# the same on every host. The guest is the handheld stage's
# (handheld/guest.sh: its cached root and kernel, the package of the
# guest's architecture) run with one CPU and -icount shift=0, under which the
# guest's clock advances one nanosecond per instruction executed, so a
# process's CPU time in /proc/PID/task/*/schedstat is the number of
# instructions it executed.
#
# Each workload (a ROM of the project's own) runs first in Velmora, then in
# its bare reference (handheld/bench/BareWorkload.c: the same work, the same
# SDL calls and the same settings for SDL, nothing else): settle 3 s, read,
# measure 10 s, read again. Then what the SDL 1.2 underneath costs by itself:
# the instructions up to the first frame shown (handheld/bench/flip-watch.c,
# preloaded into both programs, which also counts the frames they show), and
# the frame probe's event drain and presentation of a frame
# (handheld/bench/FrameProbe.c). The guest-side runs are
# handheld/bench/guest-bench.
#
#   bench-handheld.sh              both stacks, each table into docs/PERFORMANCE.md
#                                  (and from them its headline):
#                                  Debian 12 armhf, classic SDL on fbcon (vexpress),
#                                  and Debian 13 arm64, sdl12-compat on SDL 2's kmsdrm
#   bench-handheld.sh --smoke      short windows and few rounds, the tables printed
#                                  only: a check that everything runs, not a measurement
#   bench-handheld.sh --runs FILE  only the runs of FILE, lines of guest-bench's
#                                  runs list, and their raw results printed
#
# VELMORA_HANDHELD_SYSTEM (bookworm-armhf, trixie-arm64, trixie-armhf) or
# VELMORA_HANDHELD_MACHINE (virt: Debian 12's board whose framebuffer is 32
# bits per pixel) runs that configuration alone; each has its own section.

# Unconfigured, the default: both stacks in turn, each a run of its own.
if [ -z "${VELMORA_HANDHELD_SYSTEM:-}" ] && [ -z "${VELMORA_HANDHELD_MACHINE:-}" ]; then
  for system in bookworm-armhf trixie-arm64; do
    VELMORA_HANDHELD_SYSTEM=$system bash scripts/bench/bench-handheld.sh "$@"
  done
  exit 0
fi

settle=3
measure=10
smoke=0
runs_file=""
# Rounds of the frame probe: drains, and frames presented.
drains=20000
frames=100
case "${1:-}" in
  --smoke) settle=1 measure=1 smoke=1 drains=2000 frames=10 ;;
  --runs) runs_file=$(realpath "$2") ;;
  "") ;;
  *) echo "usage: bench-handheld.sh [--smoke | --runs FILE]" >&2; exit 2 ;;
esac

need_packages test

# The ARM build holds the bare references. The package is the handheld
# stage's (scripts/package.sh) when no source of the program is newer, else
# one made here in the build root (scripts/release/build-root.sh).
source handheld/guest.sh
bash scripts/release/build-arm.sh "$handheld_architecture" >/dev/null
arm_build=$(preset_directory "$handheld_architecture")
run=$(mktemp -d /tmp/velmora-bench-handheld-XXXXXX)
remove_on_exit "$run"
# shellcheck disable=SC2154 # scripts/lib.sh's, which is sourced first
deb=$velmora_packages/velmora_$(velmora_version)_$handheld_architecture.deb
if [ ! -e "$deb" ] || [ -n "$(find app machine input video cmake debian CMakeLists.txt -newer "$deb" -print -quit)" ]; then
  bash scripts/release/build-root.sh package "$handheld_architecture" "$run/package"
  # shellcheck disable=SC2046 # the pattern is a glob, to expand; its names have no spaces
  deb=$(ls "$run"/package/$(handheld_deb_pattern))
fi

handheld_prepare "$deb"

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
# cell, the floor of what a frame costs (handheld/bench/BareWorkload.c).
reference_options() {  # workload
  [ "$1" != digit ] || echo --sprite-only
}

stage=$run/layer
handheld_stage "$stage"
bench=$stage/handheld/bench
mkdir -p "$bench"
cp "$deb" "$stage/handheld/debs/"
install -m 644 handheld/bench/guest-bench "$stage/handheld/checks"
for program in bare-workload frame-probe; do
  install -m 755 "$arm_build/handheld/bench/$program" "$bench/$program"
done
install -m 755 "$arm_build/flip-watch.so" "$bench/flip-watch.so"
handheld_cross_cc "$stage/usr/local/bin/handheld-input" handheld/handheld-input.c
for workload in "${workloads[@]}"; do
  hex_to_rom "$(rom_source "$workload")" "$bench/$workload.ch8"
done
cp roms/demo.ch8 "$bench/demo.ch8"
# The smoke run on SDL 2's kmsdrm, where each program's start and each
# frame costs seconds of emulation on two cores, and a saturated window
# tens: one workload without frames, the start-up, the probe's drain and
# its frame (about 65 s on two cores instead of 150 for everything).
windowed=("${workloads[@]}" demo)
modes=(idle flip cell)
if [ "$smoke" = 1 ] && [ "$handheld_kmsdrm" = yes ]; then
  windowed=(compute)
  modes=(idle flip)
fi
if [ -n "$runs_file" ]; then
  cat "$runs_file"
else
  for workload in "${windowed[@]}"; do
    echo "window $workload velmora"
    [ "$workload" = demo ] || echo "window $workload reference $(reference_options "$workload")"
  done
  # The stack's own costs: start-up to the first frame (after the runs
  # above, with mesa's shader cache filled, as on a device after its first
  # start; then with that cache off, as on the first start), then the probe.
  printf 'first-frame digit velmora\nfirst-frame digit reference\n'
  if [ "$handheld_kmsdrm" = yes ] && [ "$smoke" = 0 ]; then
    printf 'first-frame digit:cold %s MESA_SHADER_CACHE_DISABLE=true\n' velmora reference
  fi
  echo "probe drain probe drain $drains"
  for mode in "${modes[@]}"; do echo "probe $mode probe $mode $frames"; done
fi > "$bench/runs"
echo "$settle $measure" > "$bench/window"
handheld_layer "$stage" "$run/layer.cpio"
handheld_initrd "$run/initrd" "$run/layer.cpio"

runs=$(wc -l < "$bench/runs")
echo "bench-handheld: $handheld_system on $handheld_machine, $runs runs (windows of $settle + $measure s of guest time), -icount shift=0" >&2
status=0
handheld_session --initrd "$run/initrd" --out "$run/session" --timeout $((240 + runs * (settle + measure) * 6)) \
  --idle $((90 + (settle + measure) * 6)) -- -icount shift=0 >"$run/session.out" || status=$?
log=$run/session/serial.log
if [ "$status" != 0 ] || ! grep -q '@@end' "$log" || grep -q '@@result fail' "$log"; then
  cat "$run/session.out" >&2
  grep '@@result fail' "$log" >&2 || tail -n 20 "$log" >&2
  echo "bench-handheld: the guest did not finish its runs" >&2
  exit 1
fi
if [ -n "$runs_file" ]; then
  grep -E '^@@(bench|first-frame|probe|profile) ' "$log" | tr -d '\r'
  exit 0
fi

# The section of docs/PERFORMANCE.md: the Debian 12 boards keep their names,
# other systems' carry theirs. The default run makes both stacks' tables.
section=$handheld_machine
[ "$handheld_system" = bookworm-armhf ] || section=$handheld_system-$handheld_machine
command_line="VELMORA_HANDHELD_SYSTEM=$handheld_system VELMORA_HANDHELD_MACHINE=$handheld_machine bash scripts/bench/bench-handheld.sh"
case "$handheld_system/$handheld_machine" in
  bookworm-armhf/vexpress | trixie-arm64/virt) command_line="bash scripts/bench/bench-handheld.sh" ;;
  bookworm-armhf/virt) command_line="VELMORA_HANDHELD_MACHINE=virt bash scripts/bench/bench-handheld.sh" ;;
esac
python3 handheld/bench/performance_tables.py "$log" "$measure" "$section" "$command_line" "$smoke"
# The headline and the stacks side by side are made from these tables.
python3 scripts/bench/performance_headline.py
