#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs it on the demo ROM.
# Escape (or joystick button 11) quits.
source "$(dirname "$0")/lib.sh"
bash scripts/build.sh
echo "demo.sh: the demo runs until you press Escape (or joystick button 11)"
status=0
"$velmora_build/velmora" roms/demo.ch8 || status=$?
# The program's own line says why it could not start; where no display
# server was named at all, say what the demo needs.
if [ "$status" -eq 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh: Velmora needs a display: run this in a desktop session (X11 or Wayland)," \
       "or on a Linux console with a framebuffer or KMS/DRM" >&2
fi
exit "$status"
