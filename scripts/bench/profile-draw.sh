#!/usr/bin/env bash
# Where a frame's instructions go on each SDL 1.2 this machine has, on a real
# X server: the built program runs the draw ROM of bench/roms/ (a sprite
# erased and drawn again one place further, a frame at every sprite draw)
# in a private Xvfb under valgrind's callgrind, which counts only during a
# window after the settling time (lib.sh's callgrind_window), each thread on
# its own. Runs, at X depths 16
# and 24:
#   - the SDL as built (classic SDL on Debian 12, sdl12-compat on Debian 13),
#     and sdl12-compat beside it where there is one (sdl_compat_directory),
#     with the settings the program makes;
#   - sdl12-compat once more as SDL 2 presents by default, through its
#     OpenGL renderer (mesa's llvmpipe where there is no GPU), set the way a
#     user would: SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1.
# For each run it prints the frames counted (calls of SDL_Flip), the
# instructions per frame of the main thread and of all other threads (the
# OpenGL rasterizer's), the main thread's instructions per frame by library,
# and the named functions that take at least 2 % of a frame, inclusive of what
# they call, with their library. The libraries' own internal functions have
# no names in Debian's packages; their cost shows in the named function that
# calls them. Counts are exact for the code that ran; under valgrind the
# program runs slower than its pacing, so they say nothing about time.
#
#   profile-draw.sh [seconds of the window, default 8] [settling seconds, default 40]
# (under valgrind on a busy machine, the OpenGL runs can take more than 15 s
# to show their first frame)
source "$(dirname "$0")/../lib.sh"
window=${1:-8}
settle=${2:-40}
need_packages profile
bash scripts/build.sh >/dev/null
require_commands profile valgrind callgrind_control callgrind_annotate
work=$(mktemp -d /tmp/velmora-profile-XXXXXX)
remove_on_exit "$work"
hex_to_rom bench/roms/draw.hex "$work/draw.ch8"

# profile NAME [NAME=VALUE...]: the callgrind files of the window, one per
# thread, as $work/NAME-01 (the main thread), $work/NAME-02, ...
profile() {
  local name=$1
  shift
  callgrind_window "$work/$name" "$settle" "$window" "$@" SDL_AUDIODRIVER=dummy --separate-threads=yes \
    "$velmora_build/velmora" "$work/draw.ch8"
}

library_paths=("")
if compat=$(sdl_compat_directory); then library_paths+=("$compat"); fi

runs=()
for depth in 16 24; do
  start_xvfb "$depth"
  for library_path in "${library_paths[@]}"; do
    stack=$(sdl_linked_version "$library_path")
    name="$depth-${#runs[@]}"
    profile "$name" LD_LIBRARY_PATH="$library_path"
    runs+=("$name|$stack, X depth $depth, with the program's settings")
    if [[ $stack == *sdl12-compat ]]; then
      name="$depth-${#runs[@]}"
      profile "$name" LD_LIBRARY_PATH="$library_path" SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1
      runs+=("$name|$stack, X depth $depth, SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1")
    fi
  done
done

for run in "${runs[@]}"; do
  echo "== ${run#*|}"
  python3 scripts/bench/frame_profile.py "$work" "${run%%|*}"
done
