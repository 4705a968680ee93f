#!/bin/bash
# Velmora as a PortMaster port: the launch script, beside its directory
# velmora/ in the SD card's ports folder.
#
#   Velmora.sh [ROM]    the demo ROM (velmora/demo.ch8) without an argument
#
# PortMaster's control file says where the card is ($directory), how to
# reach root ($ESUDO) and the helper that ends a program on the exit hotkey
# ($GPTOKEYB); get_controls reads the device's buttons. The program runs
# from the bundle of the device's architecture ($DEVICE_ARCH, else the
# kernel's), which brings its own SDL 1.2 and installs nothing. The
# launcher's process becomes the program: stop signals reach it, and its
# exit status is the script's. A ROM's key mapping file is the file of its
# name without the extension beside it (velmora/demo for the demo, whose
# button 11 quits).
XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d /opt/system/Tools/PortMaster/ ]; then
  controlfolder=/opt/system/Tools/PortMaster
elif [ -d /opt/tools/PortMaster/ ]; then
  controlfolder=/opt/tools/PortMaster
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder=$XDG_DATA_HOME/PortMaster
else
  controlfolder=/roms/ports/PortMaster
fi
source "$controlfolder/control.txt"
get_controls

GAMEDIR=/$directory/ports/velmora
rom=${1:-$GAMEDIR/demo.ch8}
case ${DEVICE_ARCH:-$(uname -m)} in
  aarch64|arm64) arch=aarch64 ;;
  armhf|armv7l|armv7*|armv8l) arch=armhf ;;
  *) arch=${DEVICE_ARCH:-$(uname -m)} ;;
esac
if [ ! -x "$GAMEDIR/$arch/velmora" ]; then
  echo "Velmora.sh: no Velmora for $arch in $GAMEDIR" >&2
  exit 1
fi

# The exit hotkey's helper ends the program by its name. It lives as long
# as this process, which becomes the program below, and then goes too.
if [ -n "${GPTOKEYB:-}" ]; then
  $ESUDO chmod 666 /dev/uinput 2>/dev/null
  launcher=$$
  (
    $GPTOKEYB velmora &
    helper=$!
    while kill -0 "$launcher" 2>/dev/null; do sleep 1; done
    kill "$helper" 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
fi
exec "$GAMEDIR/$arch/velmora" "$rom"
