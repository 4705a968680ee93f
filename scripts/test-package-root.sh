#!/usr/bin/env bash
# The desktop's package as a user of another Debian release installs it: in
# a fresh minimal root of that release (Debian 13, trixie, by default),
#   apt-get install ./velmora_<version>_<architecture>.deb
# which brings SDL 1.2 from that release's own archive (on Debian 13
# sdl12-compat over SDL 2, and SDL 2 with it). Then the installed demo runs
# in an X server of this machine, as a user starts it, and must
#   - show its window: the picture area painted, lit cells on the grey, the
#     rest black;
#   - keep running: the picture changes;
#   - end with status 143 on SIGTERM;
#   - write nothing on standard error;
# and the installed program answers --version with the package's version,
# --help with its usage and a missing ROM with "bad file" and the reason.
#
#   test-package-root.sh [SUITE]
#
# The package is build/packages/velmora_<version>_<architecture>.deb of the
# version built (scripts/package.sh makes it); the window is read with build/tests/window-colours (scripts/build.sh --preset test).
# The root is made by mmdebstrap from this machine's own Debian archive
# (lib.sh's debian_mirror) with the suite changed: only apt and the essential
# packages, no recommended packages, no documentation; the package, the
# check and the run are hooks of that build. It all runs in a mount and PID
# namespace of its own, so whatever is mounted in the root is gone and
# whatever runs there ends with it, however the run ends; the root's directory
# is removed. Needs root (mmdebstrap's root mode, chroot); skipped otherwise.
source "$(dirname "$0")/lib.sh"
root=$PWD
name=$(basename "$0")
fail() { echo "$name: $*" >&2; exit 1; }

# The check of the installed program, run by mmdebstrap as a hook with the
# root's directory: $name --in-root ROOT DISPLAY PACKAGE RESULT_FILE
if [ "${1:-}" = --in-root ]; then
  target=$2 display=$3 package=$4 result=$5
  in_chroot() { chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

  cp "$package" "$target/tmp/"
  in_chroot DEBIAN_FRONTEND=noninteractive sh -c "cd /tmp && apt-get install -y -q ./$(basename "$package")" \
    || fail "apt-get install ./$(basename "$package") failed in the root"
  sdl_package=$(in_chroot dpkg-query -W -f='${Version}' libsdl1.2debian) || fail "no libsdl1.2debian came along"
  cp "$velmora_build/sdl-linked-version" "$target/tmp/"
  # Built for this machine's C library, the tool may not run in an older
  # release's root; the program there is the package's own.
  sdl=$(in_chroot /tmp/sdl-linked-version 2>/dev/null) || sdl=

  # The command line's answers: the version, the usage, a missing ROM.
  version=$(in_chroot velmora --version | head -n 1) || fail "the installed velmora --version did not exit with 0"
  [ "$version" = "velmora $(dpkg-deb -f "$package" Version)" ] \
    || fail "the installed velmora --version said '$version', the package is $(dpkg-deb -f "$package" Version)"
  usage=$(in_chroot velmora --help) || fail "the installed velmora --help did not exit with 0"
  grep -q '^Usage: velmora' <<<"$usage" || fail "the installed velmora --help printed no usage: $usage"
  answer=$(in_chroot sh -c 'cd /tmp && SDL_VIDEODRIVER=dummy velmora missing.ch8' 2>&1 || true)
  [ "$answer" = "bad file"$'\n'"missing.ch8: No such file or directory" ] \
    || fail "the installed velmora answered '$answer' to a missing ROM"

  errors=$target/tmp/velmora-stderr
  # Started as one command, not through in_chroot: a function in the
  # background runs in a subshell of its own, whose number $! would be.
  # chroot and env exec the program, so $! is the program's process.
  chroot "$target" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
    velmora /usr/share/velmora/demo.ch8 </dev/null >/dev/null 2>"$errors" &
  demo=$!
  on_exit "kill -KILL $demo 2>/dev/null"
  # Running, and not only a zombie that waits to be reaped.
  running() { local state; state=$(sed 's/.*) //' "/proc/$demo/stat" 2>/dev/null) && [ "${state%% *}" != Z ]; }
  look() { "$velmora_build/tests/window-colours" "$display"; }
  # The window: 320x240, the 256x128 picture area in lit and grey pixels
  # only (some lit), everything else black.
  window_pixels=$((320 * 240)) area_pixels=$((256 * 128))
  shows_picture() {
    local black grey white other
    read -r _ black _ grey _ white _ other _ <<<"$1"
    [ "$black" -eq $((window_pixels - area_pixels)) ] && [ $((grey + white)) -eq "$area_pixels" ] \
      && [ "$white" -gt 0 ] && [ "$other" -eq 0 ]
  }

  first= last= changed=
  for _ in $(seq 200); do  # 20 s at most
    running || break
    if picture=$(look) && shows_picture "$picture"; then  # else no window yet, or the first frame
      if [ -z "$first" ]; then first=$picture
      elif [ "${picture##* hash }" != "${first##* hash }" ]; then changed=yes; break
      fi
    fi
    last=${picture:-}
    sleep 0.1
  done
  running || fail "the demo ended by itself: $(cat "$errors")"
  [ -n "$first" ] || fail "the demo's window showed no picture area (last look: ${last:-no window})"
  [ -n "$changed" ] || fail "the demo's picture did not change in 20 s: $first"

  kill -TERM "$demo"
  for _ in $(seq 100); do running || break; sleep 0.1; done  # 10 s at most
  running && fail "the demo did not end within 10 s of SIGTERM"
  status=0
  wait "$demo" || status=$?
  [ "$status" -eq 143 ] || fail "the demo ended with status $status on SIGTERM, not 143"
  [ ! -s "$errors" ] || fail "the demo wrote on standard error: $(cat "$errors")"
  echo "libsdl1.2debian $sdl_package${sdl:+, which is SDL $sdl}" > "$result"
  exit 0
fi

suite=${1:-trixie}
if [ "$(id -u)" -ne 0 ]; then
  echo "$name: not root, the package in a fresh $suite root is not tried"
  exit 0
fi
need_packages test
require_commands test mmdebstrap Xvfb unshare chroot
architecture=$(dpkg --print-architecture)
# The package of the version built (older ones may lie beside it).
version=$("$velmora_build/velmora" --version 2>/dev/null | head -n 1) || fail "no $velmora_build/velmora: scripts/build.sh makes it"
package=$velmora_packages/velmora_${version#velmora }_$architecture.deb
[ -f "$package" ] || fail "no $package: scripts/package.sh makes it"
[ -x "$velmora_build/tests/window-colours" ] || fail "no $velmora_build/tests/window-colours: scripts/build.sh --preset test makes it"
mirror=$(debian_mirror) || fail "no Debian archive in this machine's apt sources"
# The root's apt reaches an https archive only with the certificates.
extra=()
[[ $mirror != https:* ]] || extra+=(--include=ca-certificates)

propagation=$(private_mount_propagation) || exit 1

start_xvfb 24
work=$(mktemp -d /tmp/velmora-root-XXXXXX)
remove_on_exit "$work"
start=$(date +%s)
timeout -k 10 900 unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
    mmdebstrap --mode=root --variant=apt --quiet "${extra[@]}" \
      --aptopt='APT::Install-Recommends "false"' \
      --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
      --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
      --customize-hook="bash '$root/scripts/$name' --in-root \"\$1\" '$DISPLAY' '$root/$package' '$work/result'" \
      "$suite" "$work/root" "$mirror" >"$work/log" 2>&1 &
# Ended, with all it started, before its directory is removed (on_exit runs last first).
built=$!
on_exit "kill -TERM $built 2>/dev/null; wait $built"
if ! wait "$built"; then
  tail -n 30 "$work/log" >&2
  fail "the package did not install or its demo did not run in a fresh $suite root"
fi
echo "$name: $(basename "$package") installs with apt-get in a fresh $suite root ($(cat "$work/result")); its demo draws, keeps drawing and ends with 143 on SIGTERM, nothing on standard error ($(( $(date +%s) - start )) s)"
