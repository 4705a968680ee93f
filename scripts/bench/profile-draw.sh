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
  python3 - "$work" "${run%%|*}" <<'PY'
import collections, glob, os, re, subprocess, sys

sys.path.insert(0, "scripts")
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
PY
done
