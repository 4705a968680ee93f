#!/usr/bin/env bash
# Runs the real program, paced as always, under an X server of its own for a
# fixed time on three ROMs of bench/roms/, and reports the CPU time it used as
# a share of one core:
#   compute  a loop that only computes (no sprite is ever drawn)
#   draw     a sprite moving across the screen: erased and drawn again one
#            place further, a sprite draw every 4th instruction
#   busy     sprites piling up (XOR) along a diagonal: a sprite draw every 4th
#            instruction on a picture about half lit, the costliest kind
# It does so on every SDL 1.2 this machine has: the one the program loads as
# built, and sdl12-compat where it sits beside the classic library
# (sdl_compat_directory, Debian 12); on Debian 13 the one is sdl12-compat. Each
# row names the SDL it ran on (sdl_linked_version), and the X server depth.
#   scripts/bench/cpu-share.sh [seconds per ROM, default 10] [displays: X server depths 16 and 24, wayland; "16 24" by default]
# "wayland" runs the program on a private headless sway (start_sway) with
# only WAYLAND_DISPLAY set, on sdl12-compat alone: classic SDL has no Wayland
# driver. Its server share is sway's, and it has no start-up figure (that
# reads the window back from an X server).
# Depth 16 is the handheld's own pixel format; at depth 24 SDL converts every
# flipped frame to the server's format, which is SDL's cost, not Velmora's.
# The CPU time is the kernel's own account of the process (nanoseconds from
# /proc/<pid>/schedstat; utime + stime from /proc/<pid>/stat where schedstat
# is missing). The X server's share is shown beside it: with a framebuffer
# console there is no server, and the flip is a copy into video memory.
# Frames/s is the rate of the frames the program showed (SDL_Flip, counted by
# build/flip-watch.so, from the first frame to the end): the pacing
# sleeps only what is left of its period after the work, so a costlier frame
# makes the machine run slower, and the rate shows it.
# Peak RSS is the largest VmHWM of the three runs. Start-up is the median of
# five starts of the draw ROM, from the start until the window shows the first
# frame (scripts/bench/window_ready.py, with the window's reader): wall-clock time,
# and the CPU time the process used by then.
# Settings in the environment (SDL hints) reach the program, and a setting
# the user made wins over the program's own: SDL_RENDER_DRIVER=opengl
# SDL_FRAMEBUFFER_ACCELERATION=1 measures sdl12-compat as SDL 2 presents
# by default.
source "$(dirname "$0")/../lib.sh"
seconds=${1:-10}
read -r -a depths <<<"${2:-16 24}"
need_packages test >/dev/null
bash scripts/build.sh >/dev/null

work=$(mktemp -d /tmp/velmora-share-XXXXXX)
remove_on_exit "$work"

for rom in compute draw busy; do hex_to_rom "bench/roms/$rom.hex" "$work/$rom.ch8"; done
build_window_picture "$work/window-picture"

# The library path that selects each SDL 1.2: none for the one as built.
library_paths=("")
if compat=$(sdl_compat_directory); then library_paths+=("$compat"); fi

# One server per depth, all started here; each run picks its own.
declare -A display_of server_of
for depth in "${depths[@]}"; do
  if [ "$depth" = wayland ]; then
    start_sway
    display_of[$depth]=$WAYLAND_DISPLAY
    server_of[$depth]=$sway_pid
    unset WAYLAND_DISPLAY
  else
    start_xvfb "$depth"
    display_of[$depth]=$DISPLAY
    server_of[$depth]=$xvfb_pid
  fi
done

ticks_per_second=$(getconf CLK_TCK)
# CPU time of a process so far, in nanoseconds.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cut -d' ' -f1 "/proc/$1/schedstat"
  else
    awk -v hz="$ticks_per_second" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000000000 / hz }' "/proc/$1/stat"
  fi
}

pid=
# shellcheck disable=SC2016 # on_exit's command is expanded as it runs
on_exit '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null'
flip_watch=$PWD/$velmora_build/flip-watch.so
# share LIBRARY_PATH X_PID ROM: runs the ROM for the measured time and sets
# velmora_share and x_share (% of one core), peak_kib and frame_rate.
share() {
  LD_LIBRARY_PATH=$1 LD_PRELOAD="$flip_watch${LD_PRELOAD:+:$LD_PRELOAD}" FRAME_COUNT_FILE="$work/frames" \
    SDL_AUDIODRIVER=dummy "$velmora_build/velmora" "$work/$3.ch8" >/dev/null 2>&1 &
  pid=$!
  sleep 1  # start-up is not the steady state: measure from here
  local before x_before start used end x_after
  before=$(cpu_ns "$pid")
  x_before=$(cpu_ns "$2")
  start=$(date +%s%N)
  sleep "$seconds"
  used=$(( $(cpu_ns "$pid") - before ))
  end=$(date +%s%N)
  x_after=$(cpu_ns "$2")
  peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"  # ends the program through SDL_Quit, as a user's stop would
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  frame_rate=$(awk '$1 > 0 && $2 > 0 { r = sprintf("%.0f", $1 / $2) } END { print r ? r : "-" }' "$work/frames" 2>/dev/null)
  rm -f "$work/frames"
  velmora_share=$(awk -v used="$used" -v wall="$((end - start))" 'BEGIN { printf "%.2f", 100 * used / wall }')
  x_share=$(awk -v used="$((x_after - x_before))" -v wall="$((end - start))" 'BEGIN { printf "%.2f", 100 * used / wall }')
}

row_format='%-22s %7s %9s %8s %8s %10s %10s %13s %13s %9s %11s %12s\n'
# shellcheck disable=SC2059
printf "$row_format" SDL "X depth" "compute %" "draw %" "busy %" "X: draw %" "X: busy %" \
  "draw frames/s" "busy frames/s" "peak MiB" "start-up ms" "its CPU, ms"
for depth in "${depths[@]}"; do
  for library_path in "${library_paths[@]}"; do
    if [ "$depth" = wayland ]; then
      [[ "$(sdl_linked_version "$library_path")" != *classic* ]] || continue
      unset DISPLAY
      export WAYLAND_DISPLAY=${display_of[$depth]}
    else
      unset WAYLAND_DISPLAY
      export DISPLAY=${display_of[$depth]}
    fi
    shares=() x_shares=() rates=() peak_max=0
    for rom in compute draw busy; do
      share "$library_path" "${server_of[$depth]}" "$rom"
      shares+=("$velmora_share")
      x_shares+=("$x_share")
      rates+=("$frame_rate")
      [ "$peak_kib" -le "$peak_max" ] || peak_max=$peak_kib
    done
    startup_wall=- startup_cpu=-
    [ "$depth" = wayland ] || read -r _ startup_wall startup_cpu < <(python3 scripts/bench/window_ready.py "$work/window-picture" 5 \
      env LD_LIBRARY_PATH="$library_path" SDL_AUDIODRIVER=dummy "$velmora_build/velmora" "$work/draw.ch8")
    # shellcheck disable=SC2059
    printf "$row_format" "$(sdl_linked_version "$library_path")" "$depth" \
      "${shares[0]}" "${shares[1]}" "${shares[2]}" "${x_shares[1]}" "${x_shares[2]}" "${rates[1]}" "${rates[2]}" \
      "$(awk -v k="$peak_max" 'BEGIN { printf "%.1f", k / 1024 }')" "$startup_wall" "$startup_cpu"
  done
done
