# shellcheck shell=bash
# The handheld stage, sourced by scripts/test-handheld.sh after scripts/lib.sh.
# Runs the commit's package on an emulated ARM handheld (QEMU, no KVM), an
# 18-button joystick and a keyboard made through uinput, booted from an
# initramfs (handheld/guest.sh): by default a Debian 12 armhf system
# with classic SDL on the framebuffer console, with
# VELMORA_HANDHELD_SYSTEM=trixie-arm64 a Debian 13 arm64 system with
# sdl12-compat on SDL 2 drawing through KMS/DRM. In the guest the package is
# installed with dpkg -i and handheld/checks/checks drives the program; the
# host judges the emulated display from QMP screendumps
# (handheld/checks/screens.py). Ends with "N passed, N failed".
#
#   VELMORA_HANDHELD_SYSTEM=bookworm-armhf|trixie-arm64|trixie-armhf|bullseye-arm64|bullseye-armhf
#                                            the system (bookworm-armhf by default; bullseye:
#                                            the port, build/port/ from scripts/bundle.sh)
#   VELMORA_HANDHELD_MACHINE=vexpress|virt   the board (bookworm-armhf: vexpress by default)
#   VELMORA_HANDHELD_PANEL=WIDTHxHEIGHT      virt's display (320x240; trixie: 640x480)
#   test-handheld.sh [--screenshot]          also copy the demo's picture to docs/
#                                            (handheld.png; handheld-kmsdrm.png for trixie-arm64)
#
# Needs build/packages/velmora_<version>_<armhf|arm64>.deb (scripts/package.sh).
# The root and kernel are cached in build/handheld/SYSTEM/; the run's own
# files (the package, the test tools, the ROMs) are built every time.
screenshot=0
[ "${1:-}" = --screenshot ] && screenshot=1

# Whatever stops the run before the guest boots, the summary line still ends it.
booted=0
on_exit '[ "$booted" = 1 ] || { echo "FAIL guest: not booted (see above)"; echo "0 passed, 1 failed"; }'
# SDL 2 is tested on a panel bigger than the program's mode, as most
# current handhelds have (640x480): it scales the picture up, which must keep
# every cell square and sharp.
case "${VELMORA_HANDHELD_SYSTEM:-}" in
  trixie-*|bullseye-*) export VELMORA_HANDHELD_PANEL=${VELMORA_HANDHELD_PANEL:-640x480} ;;
esac
source handheld/guest.sh
# A guest standing in for an image without Debian's packages gets the port
# (scripts/bundle.sh), not the package.
port=
deb=
if [ "$handheld_port" = yes ]; then
  port=$velmora_build/port/velmora
  [ -x "$port/Velmora.sh" ] || { echo "test-handheld.sh: no $port/Velmora.sh (scripts/bundle.sh makes it)" >&2; exit 1; }
else
  debs=("$velmora_packages"/$(handheld_deb_pattern))
  deb=${debs[0]}
  [ -e "$deb" ] || { echo "test-handheld.sh: no $velmora_packages/$(handheld_deb_pattern) (scripts/package.sh makes it)" >&2; exit 1; }
fi
run=$(mktemp -d /tmp/velmora-handheld-XXXXXX)
remove_on_exit "$run"
start=$(date +%s)
handheld_prepare "$deb"

# The per-run layer: init, tools, ROMs with their key mapping files, the package.
stage=$run/layer
handheld_stage "$stage"
mkdir -p "$stage/handheld/roms"
install -m 644 handheld/checks/checks "$stage/handheld/checks"
if [ -n "$port" ]; then
  # As PortMaster leaves a port on the card, beside a stand-in for its
  # control folder; the checks start the launch script.
  mkdir -p "$stage/roms/ports/PortMaster"
  cp -a "$port/Velmora.sh" "$port/velmora" "$stage/roms/ports/"
  install -m 644 handheld/checks/portmaster/control.txt "$stage/roms/ports/PortMaster/"
  install -m 755 handheld/checks/portmaster/gptokeyb "$stage/roms/ports/PortMaster/"
  echo /roms/ports/Velmora.sh > "$stage/handheld/program"
else
  cp "$deb" "$stage/handheld/debs/"
fi
handheld_cross_cc "$stage/usr/local/bin/handheld-input" handheld/handheld-input.c
handheld_cross_cc "$stage/usr/local/bin/console-state" handheld/checks/console-state.c
for source in handheld/checks/roms/*.hex; do
  hex_to_rom "$source" "$stage/handheld/roms/$(basename "$source" .hex).ch8"
done
cp handheld/checks/roms/held-key "$stage/handheld/roms/"
handheld_layer "$stage" "$run/layer.cpio"
handheld_initrd "$run/initrd" "$run/layer.cpio"

echo "handheld: booting $handheld_system on $handheld_machine ($(($(date +%s) - start)) s so far)"
status=0
booted=1
handheld_session --initrd "$run/initrd" --out "$run/session" --judge handheld/checks/screens.py \
  --timeout 360 --idle 90 --keep-failures "$handheld_cache/last-failure" --summary || status=$?
picture=docs/handheld.png
[ "$handheld_system" = trixie-arm64 ] && picture=docs/handheld-kmsdrm.png
[ "$handheld_port" = no ] || screenshot=0  # the port's picture is the package's
if [ -f "$run/session/handheld.png" ]; then
  cp "$run/session/handheld.png" "$handheld_cache/handheld.png"
  [ "$screenshot" = 0 ] || cp "$run/session/handheld.png" "$picture"
fi
exit "$status"
