#!/usr/bin/env bash
# The port's launch script on this desktop, with its x86-64 program, as a
# device with PortMaster starts it (scripts/bundle.sh --test runs this once
# it has made the port):
#
#   test-port.sh
#
# The card: build/port/velmora.zip unpacked into its ports folder as
# harbourmaster unpacks it where the card is not ext4 (Python's zipfile,
# file by file, no mode set), beside the emulated handhelds' stand-in
# PortMaster control folder (handheld/checks/portmaster/). The desktop is
# seen as a device sees it: this system's own files, in a mount and PID
# namespace of its own, with the card at /roms, a /run of its own and a
# /dev of null, zero, full, random and urandom alone, where /dev/tty0 and
# /dev/uinput are files: PortMaster's files reset the console through /dev/tty0, change
# /dev/uinput's mode and kill every gptokeyb by its name, and none of that
# may reach the machine's own. tests/port/launch.py then runs the cases:
# ROM arguments that a shell could split, stop signals to the port's
# process group and to the script alone, and ROCKNIX's full-screen helper
# under the window tests' headless sway (the stand-in's mod_ROCKNIX.txt).
# Ends with "N passed, N failed".
# Needs root (mount namespaces, chroot) and scripts/install-deps.sh test
# (Xvfb, sway, grim).
source "$(dirname "$0")/../lib.sh"
name=$(basename "$0")
fail() { echo "$name: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (a mount namespace and chroot)"
port=$PWD/$velmora_build/port
[ -f "$port/velmora.zip" ] || fail "no $port/velmora.zip (scripts/bundle.sh makes it)"

run=$(mktemp -d /tmp/velmora-port-XXXXXX)
remove_on_exit "$run"
card=$run/card
mkdir -p "$card/ports" "$run/view" "$run/home"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$port/velmora.zip" "$card/ports"
# The emulated handhelds' stand-in control folder, its gptokeyb built for
# this machine, and a systemctl that notes what pm_finish asks of it.
control=$card/ports/PortMaster
mkdir -p "$control" "$run/bin"
install -m 644 handheld/checks/portmaster/*.txt "$control/"
cc -O2 -o "$control/gptokeyb" handheld/checks/portmaster/gptokeyb.c
printf '#!/bin/sh\necho "$*" >> /run/systemctl\n' > "$run/bin/systemctl"
chmod 755 "$run/bin/systemctl"
hex_to_rom handheld/checks/roms/picture.hex "$run/picture.ch8"
build_window_picture "$run/window-picture"

start_xvfb
x_display=$DISPLAY
start_sway
# sway makes its command socket beside the display's, not always before it.
sway_socket=
for _ in $(seq 200); do
  sway_socket=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null) && break
  sleep 0.05
done
[ -n "$sway_socket" ] || fail "sway made no command socket in $XDG_RUNTIME_DIR"

# The view, in a namespace of its own: a tmpfs holding this system's
# top-level folders bound in (its links copied), then the device's parts.
propagation=$(private_mount_propagation)
# shellcheck disable=SC2016 # the namespace's shell expands it
view_steps='
view=$1 card=$2
shift 2
mount -t tmpfs -o mode=755 view "$view"
for entry in /*; do
  case $entry in /proc | /dev | /run | /roms) continue ;; esac
  if [ -L "$entry" ]; then
    cp -P "$entry" "$view/"
  elif [ -d "$entry" ]; then
    mkdir "$view/$entry"
    # /tmp holds the view itself, which a recursive bind would copy in.
    recursive=--rbind
    [ "$entry" != /tmp ] || recursive=--bind
    mount "$recursive" "$entry" "$view/$entry"
  fi
done
mkdir "$view/proc" "$view/dev" "$view/run" "$view/roms"
mount -t proc proc "$view/proc"
mount -t tmpfs -o mode=755 run "$view/run"
mount -t tmpfs -o mode=755 dev "$view/dev"
for node in null zero full random urandom; do
  : > "$view/dev/$node"
  mount --bind "/dev/$node" "$view/dev/$node"
done
mkdir "$view/dev/shm"
ln -s /proc/self/fd "$view/dev/fd"
: > "$view/dev/tty0"
: > "$view/dev/uinput"
mount --bind "$card" "$view/roms"
exec chroot "$view" "$@"
'
unshare --mount --propagation "$propagation" --pid --fork --kill-child \
  bash -c "set -e; $view_steps" _ "$run/view" "$card" \
  env -i PATH="$run/bin:/usr/sbin:/usr/bin:/sbin:/bin" LANG=C.UTF-8 \
  python3 "$PWD/tests/port/launch.py" --x-display "$x_display" --wayland-display "$WAYLAND_DISPLAY" \
    --wayland-runtime "$XDG_RUNTIME_DIR" --sway-socket "$sway_socket" --home "$run/home" \
    --picture "$run/picture.ch8" --window-picture "$run/window-picture"
