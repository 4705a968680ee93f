#!/bin/bash
# Velmora as a PortMaster port:  bash Velmora.sh [ROM]
# Without a ROM it runs the demo, velmora/demo.ch8. The lines are PortMaster's
# template, in its order; velmora/README.md tells the owner the rest.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}

if [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/roms/ports/PortMaster"
fi

# shellcheck source=handheld/checks/portmaster/control.txt # PortMaster's, on the device; the tests' stand-in gives the same names
source "$controlfolder/control.txt"
# shellcheck source=/dev/null # the image's own, where it has one: it redefines funcs.txt's functions
[ -f "${controlfolder}/mod_${CFW_NAME}.txt" ] && source "${controlfolder}/mod_${CFW_NAME}.txt"
get_controls

GAMEDIR="/$directory/ports/velmora"
# shellcheck disable=SC2164 # PortMaster's template's line, as the catalogue's ports have it
cd "$GAMEDIR"
# shellcheck disable=SC2188 # PortMaster's template's line, as the catalogue's ports have it
> "$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

# PortMaster sets file modes only on an ext4, ext3 or overlay card.
$ESUDO chmod +x "$GAMEDIR/velmora.${DEVICE_ARCH}"

export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"

# The helper is no job of this shell's: pm_finish kills it, and a killed
# job's notice, written where tee may have gone (SIGINT), would end bash there.
$GPTOKEYB "velmora.${DEVICE_ARCH}" &
disown
pm_platform_helper "$GAMEDIR/velmora.${DEVICE_ARCH}"
# The program finds its own SDL 1.2 (libs.${DEVICE_ARCH}/) by the run path
# it carries. Its key mapping file is the ROM's path up to its first dot:
# demo.ch8 reads demo. An empty ROM argument is a ROM all the same ("bad file").
"./velmora.${DEVICE_ARCH}" "${1-demo.ch8}"
status=$?

pm_finish
exit $status
