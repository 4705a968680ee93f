#!/usr/bin/env bash
# Runs the real program, paced as always, under an X server of its own for a
# fixed time on two ROMs written here, and reports the CPU time it used as a
# share of one core:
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

python3 - "$work" <<'PY'
import sys
folder = sys.argv[1]
roms = {
    "compute": [
        0xA3, 0x00,  # 200: I = 0x300, scratch memory
        0x61, 0x03,  # 202: V1 = 3
        0x70, 0x01,  # 204: loop: V0 += 1
        0x80, 0x14,  # 206: V0 += V1, VF = carry
        0x82, 0x03,  # 208: V2 ^= V0
        0x30, 0x00,  # 20A: skip the call when V0 == 0
        0x22, 0x1A,  # 20C: call 21A
        0xF0, 0x33,  # 20E: decimal digits of V0 at I
        0xF2, 0x55,  # 210: store V0..V2 at I
        0xF2, 0x65,  # 212: load V0..V2 from I
        0x40, 0x07,  # 214: skip the timer load unless V0 == 7
        0xF1, 0x15,  # 216: DT = V1
        0x12, 0x04,  # 218: jump to loop
        0x83, 0x24,  # 21A: V3 += V2
        0x00, 0xEE,  # 21C: return
    ],
    "draw": [
        0xA2, 0x18,  # 200: I = 218, the sprite
        0x60, 0x00,  # 202: V0 = 0
        0x61, 0x04,  # 204: V1 = 4
        0xD0, 0x18,  # 206: draw 8 rows at (V0, V1)
        0xD0, 0x18,  # 208: loop: erase it
        0x70, 0x01,  # 20A: V0 += 1, one pixel to the right
        0x72, 0x01,  # 20C: V2 += 1 (work between the draws)
        0x73, 0x02,  # 20E: V3 += 2
        0xD0, 0x18,  # 210: draw it at the new place
        0x74, 0x01,  # 212: V4 += 1
        0x75, 0x03,  # 214: V5 += 3
        0x12, 0x08,  # 216: jump to loop
        0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C,  # 218: a face, 8x8
    ],
    "busy": [
        0xA2, 0x10,  # 200: I = 210, the sprite
        0x60, 0x00,  # 202: V0 = 0
        0x61, 0x00,  # 204: V1 = 0
        0x70, 0x03,  # 206: loop: V0 += 3
        0x71, 0x01,  # 208: V1 += 1
        0xD0, 0x18,  # 20A: draw 8 rows at (V0, V1)
        0x12, 0x06,  # 20C: jump to loop
        0x00, 0x00,  # 20E: (not reached)
        0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C,  # 210: a face, 8x8
    ],
}
for name, data in roms.items():
    open("%s/%s.ch8" % (folder, name), "wb").write(bytes(data))
PY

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
