#!/usr/bin/env bash
# Runs the demo ROM under a private Xvfb server for a few seconds, holds the
# Return key (key D in roms/demo) and writes the window, 320x240, to
# docs/demo.png.
source "$(dirname "$0")/../lib.sh"
need_packages screenshot
bash scripts/build.sh

start_xvfb 24
"$velmora_build/velmora" roms/demo.ch8 &
velmora=$!
# shellcheck disable=SC2016 # on_exit's command is expanded as it runs
on_exit '[ -n "$velmora" ] && kill -KILL "$velmora" 2>/dev/null'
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
