#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs it on the demo ROM.
# Escape (or joystick button 11) quits.
source "$(dirname "$0")/lib.sh"
bash scripts/build.sh
echo "demo.sh: the demo runs until you press Escape (or joystick button 11)"
# Where no display server is named, the program may find none and say so in
# a line of its own: say first what it needs.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "demo.sh: DISPLAY and WAYLAND_DISPLAY are unset: Velmora needs a desktop session (X11 or Wayland)," \
       "or a Linux console with a framebuffer or KMS/DRM" >&2
fi
exec "$velmora_build/velmora" roms/demo.ch8
