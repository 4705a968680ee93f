# shellcheck shell=bash
# The handheld stage, sourced by scripts/tests/test-handheld.sh after scripts/lib.sh.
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
#   VELMORA_HANDHELD_PANEL=WIDTHxHEIGHT      virt's display (320x240; trixie, bullseye: 640x480)
#   VELMORA_HANDHELD_PANELS="WxH..."         the panels it changes to after the checks, for the
#                                            picture on each (bullseye-arm64: 720x720 1280x720
#                                            480x320; the others: none)
#   test-handheld.sh [--screenshot]          also copy the demo's picture to docs/
#                                            (handheld.png; handheld-kmsdrm.png for trixie-arm64)
#   test-handheld.sh --base-only             only make the cached root and kernel
#
# Needs build/packages/velmora_<version>_<armhf|arm64>.deb (scripts/package.sh).
# The root and kernel are cached in build/handheld/SYSTEM/; the run's own
# files (the package, the test tools, the ROMs) are built every time.
screenshot=0
base_only=no
case "${1:-}" in
  --screenshot) screenshot=1 ;;
  --base-only) base_only=yes ;;
esac

# Whatever stops the run before the guest boots, the summary line still ends it.
booted=0
# shellcheck disable=SC2016 # on_exit's command is expanded as it runs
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
  port=$velmora_build/port/velmora.zip
  [ -f "$port" ] || [ "$base_only" = yes ] || { echo "test-handheld.sh: no $port (scripts/bundle.sh makes it)" >&2; exit 1; }
else
  # shellcheck disable=SC2207 # the pattern is a glob, to expand; its names have no spaces
  debs=("$velmora_packages"/$(handheld_deb_pattern))
  deb=${debs[0]}
  [ -e "$deb" ] || { echo "test-handheld.sh: no $velmora_packages/$(handheld_deb_pattern) (scripts/package.sh makes it)" >&2; exit 1; }
fi
run=$(mktemp -d /tmp/velmora-handheld-XXXXXX)
remove_on_exit "$run"
start=$(date +%s)
handheld_prepare "$deb"
# The cached base alone, made ahead where a core is idle (scripts/test.sh).
if [ "$base_only" = yes ]; then
  booted=1
  echo "handheld: the $handheld_system base is ready (${handheld_base#"$PWD"/})"
  exit 0
fi

# The per-run layer: init, tools, ROMs with their key mapping files, the package.
stage=$run/layer
handheld_stage "$stage"
mkdir -p "$stage/handheld/roms"
install -m 644 handheld/checks/checks "$stage/handheld/checks"
if [ -n "$port" ]; then
  # As harbourmaster installs a port where the card is not ext4: the zip
  # unpacked file by file with Python's zipfile, which sets no file mode,
  # and no chmod after. Beside it a stand-in for PortMaster's control
  # folder, and the CFW the guest stands in for: ROCKNIX (its mod file) on
  # arm64, muOS (a folder of its own ahead on the library path, holding a
  # libSDL-1.2.so.0 that is no SDL) on armhf. The image's systemctl notes
  # what pm_finish asks of it. The checks start the launch script with bash.
  (umask 022 && python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as zipped:
    for member in zipped.infolist():
        zipped.extract(member, sys.argv[2])' "$port" "$stage/roms/ports")
  control=$stage/roms/ports/PortMaster
  mkdir -p "$control"
  install -m 644 handheld/checks/portmaster/*.txt "$control/"
  handheld_cross_cc "$control/gptokeyb" handheld/checks/portmaster/gptokeyb.c
  cfw=ROCKNIX
  if [ "$handheld_architecture" = armhf ]; then
    cfw=muOS
    mkdir -p "$stage/opt/cfw/lib"
    "$handheld_cc" -shared -nostdlib -Wl,-soname,libSDL-1.2.so.0 -o "$stage/opt/cfw/lib/libSDL-1.2.so.0" -x c /dev/null
  fi
  echo "CFW_NAME=\"$cfw\"" >> "$control/device_info.txt"
  echo "$cfw" > "$stage/handheld/cfw"
  mkdir -p "$stage/usr/local/bin"
  printf '#!/bin/sh\necho "$*" >> /run/systemctl\n' > "$stage/usr/local/bin/systemctl"
  chmod 755 "$stage/usr/local/bin/systemctl"
  install -m 644 handheld/checks/port-checks "$stage/handheld/port-checks"
  # The further stops a frontend or a user may send (SIGHUP and SIGINT to
  # the group, SIGTERM to the script alone) are bash's and the program's
  # alike on every architecture: the arm64 guests run them.
  [ "$handheld_architecture" != arm64 ] || : > "$stage/handheld/port-stops"
  echo /roms/ports/Velmora.sh > "$stage/handheld/program"
else
  cp "$deb" "$stage/handheld/debs/"
fi
# The further panels, each an EDID of its one mode.
panels=
[ "$handheld_system" != bullseye-arm64 ] || panels="720x720 1280x720 480x320"
panels=${VELMORA_HANDHELD_PANELS-$panels}
echo "$panels" > "$stage/handheld/panels"
# shellcheck disable=SC2086 # one size a word
[ -z "$panels" ] || python3 handheld/panel_edid.py "$stage/handheld/firmware/edid" $panels
handheld_cross_cc "$stage/usr/local/bin/handheld-input" handheld/handheld-input.c
handheld_cross_cc "$stage/usr/local/bin/console-state" handheld/checks/console-state.c
handheld_cross_cc "$stage/usr/local/bin/launcher" handheld/checks/launcher.c
for source in handheld/checks/roms/*.hex; do
  hex_to_rom "$source" "$stage/handheld/roms/$(basename "$source" .hex).ch8"
done
cp handheld/checks/roms/held-key "$stage/handheld/roms/"
handheld_layer "$stage" "$run/layer.cpio"
handheld_initrd "$run/initrd" "$run/layer.cpio"

echo "handheld: booting $handheld_system on $handheld_machine ($(($(date +%s) - start)) s so far)"
status=0
# shellcheck disable=SC2034 # on_exit's command above reads it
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
