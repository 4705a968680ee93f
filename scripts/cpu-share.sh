#!/usr/bin/env bash
# Runs the real program, paced as always, under an X server of its own for a
# fixed time on three ROMs of bench/roms/, and reports the CPU time it used as
# a share of one core:
#   compute  a loop that only computes (no sprite is ever drawn)
#   draw     a sprite moving across the screen: erased and drawn again one
#            place further, a sprite draw every 4th instruction
#   busy     sprites piling up (XOR) along a diagonal: a sprite draw every 4th
#            instruction on a picture about half lit, the costliest kind
#   scripts/cpu-share.sh [seconds per ROM, default 10] [X server depth, default 16]
# Depth 16 is the handheld's own pixel format; at depth 24 SDL converts every
# flipped frame to the server's format, which is SDL's cost, not Velmora's.
# The CPU time is the kernel's own account of the process (nanoseconds from
# /proc/<pid>/schedstat; utime + stime from /proc/<pid>/stat where schedstat
# is missing). The X server's share is shown beside it: with a framebuffer
# console there is no server, and the flip is a copy into video memory.
source "$(dirname "$0")/lib.sh"
seconds=${1:-10}
depth=${2:-16}
need_packages test >/dev/null
bash scripts/build.sh >/dev/null

work=$(mktemp -d /tmp/velmora-share-XXXXXX)
remove_on_exit "$work"

for rom in compute draw busy; do hex_to_rom "bench/roms/$rom.hex" "$work/$rom.ch8"; done

start_xvfb "$depth"

ticks_per_second=$(getconf CLK_TCK)
# CPU time of a process so far, in nanoseconds.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cut -d' ' -f1 "/proc/$1/schedstat"
  else
    awk -v hz="$ticks_per_second" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000000000 / hz }' "/proc/$1/stat"
  fi
}

printf '%-8s %8s %14s %12s %14s\n' rom seconds "velmora, %" "X server, %" "peak RSS, KiB"
pid=
on_exit '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null'
for rom in compute draw busy; do
  SDL_AUDIODRIVER=dummy "$velmora_build/velmora" "$work/$rom.ch8" >/dev/null 2>&1 &
  pid=$!
  sleep 1  # start-up is not the steady state: measure from here
  before=$(cpu_ns "$pid")
  x_before=$(cpu_ns "$xvfb_pid")
  start=$(date +%s%N)
  sleep "$seconds"
  used=$(( $(cpu_ns "$pid") - before ))
  end=$(date +%s%N)
  x_after=$(cpu_ns "$xvfb_pid")
  peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"  # ends the program through SDL_Quit, as a user's stop would
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  awk -v rom="$rom" -v used="$used" -v x="$((x_after - x_before))" -v wall="$((end - start))" -v peak="$peak_kib" \
    'BEGIN { printf "%-8s %8.1f %14.3f %12.3f %14d\n", rom, wall / 1e9, 100 * used / wall, 100 * x / wall, peak }'
done
