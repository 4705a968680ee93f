#!/usr/bin/env bash
# Runs the demo ROM under a private Xvfb server for a few seconds, holds the
# Return key (key D in roms/demo) and writes the window, 320x240, to
# docs/demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh screenshot
bash scripts/build.sh -DVELMORA_TESTS=OFF

work=$(mktemp -d)
cleanup() {
  [ -n "${velmora:-}" ] && kill -KILL "$velmora" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

build/velmora roms/demo.ch8 &
velmora=$!
window=$(timeout 10 xdotool search --sync --name '^Velmora')
sleep 5          # the intro takes about three seconds; then the dashboard runs
xdotool keydown --window "$window" Return 2>/dev/null
sleep 0.5
mkdir -p docs
import -window "$window" docs/demo.png
xdotool keyup --window "$window" Return 2>/dev/null
xdotool key --window "$window" Escape 2>/dev/null   # quit as a user does
wait "$velmora"
velmora=
echo "wrote docs/demo.png"
