#!/usr/bin/env bash
# Builds the Debian package of one architecture in the packages' build root,
# with dpkg-buildpackage as Debian builds packages:
#
#   build-root.sh ARCHITECTURE FOLDER   the packages into FOLDER, built from a
#                                       copy of the source in FOLDER/velmora-VERSION
#
# This machine's own architecture (amd64) builds natively, armhf and arm64
# cross (dpkg-buildpackage -a ARCH with the cross profile); the tests are
# the project's test run's, so every build takes the nocheck profile.
#
# The root is Debian 12 (bookworm), whatever this machine runs, so that the
# packages ask for no library newer than Debian 12's and install on Debian
# 12 and 13 alike. mmdebstrap makes it from this machine's own Debian
# archive (lib.sh's debian_mirror), with armhf and arm64 beside the native
# architecture (multiarch) and, for each, the build dependencies that
# debian/control names (apt-get build-dep): the cross compilers
# (crossbuild-essential-ARCH) and libsdl1.2-dev:ARCH. Nothing of another
# architecture runs to make it: its packages are unpacked and configured by
# the native dpkg, whose maintainer scripts are shell. It is cached in
# build/build-root/, keyed by debian/control, this script and the archive,
# with the packages it was made of: libsdl1.2-dev is of one architecture at
# a time, so each build first installs its own architecture's build
# dependencies (apt-get build-dep, from that cache, without the network).
#
# Each build runs in a mount and PID namespace of its own: /proc and the
# build folder are mounted into the root there, so nothing stays mounted
# and nothing started there outlives the build, however it ends. Needs root.
source "$(dirname "$0")/lib.sh"
name=$(basename "$0")
fail() { echo "$name: $*" >&2; exit 1; }
[ $# -eq 2 ] || { echo "usage: $name ARCHITECTURE FOLDER" >&2; exit 2; }
architecture=$1
folder=$(mkdir -p "$2" && cd "$2" && pwd)
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap's root mode, chroot)"
require_commands test mmdebstrap unshare chroot flock

suite=bookworm
native=$(dpkg --print-architecture)
foreign=(armhf arm64)
case " $native ${foreign[*]} " in
  *" $architecture "*) ;;
  *) fail "the build root makes packages for $native ${foreign[*]}, not '$architecture'" ;;
esac
mirror=$(debian_mirror) || fail "no Debian archive in this machine's apt sources"
propagation=$(private_mount_propagation) || exit 1
cache=$PWD/$velmora_build/build-root
key=$({ cat "$0" debian/control; echo "$suite $mirror $native ${foreign[*]}"; } | sha256sum | cut -c1-16)
root=$cache/$suite-$key
mkdir -p "$cache"
# One build at a time: each installs its architecture's build dependencies.
exec {lock}>"$cache/lock"
flock -x -w 1800 "$lock" || fail "$cache/lock stayed taken"

if [ ! -e "$root/.complete" ]; then
  start=$(date +%s)
  echo "$name: making the $suite build root for $native ${foreign[*]} (cached in ${root#"$PWD"/})"
  rm -rf "$cache"/"$suite"-*
  # apt-get build-dep -a brings the other architecture's libraries, not its compilers.
  extra=(--include="$(printf 'crossbuild-essential-%s,' "${foreign[@]}")")
  [[ $mirror != https:* ]] || extra+=(--include=ca-certificates)
  deps=/tmp/velmora-build-deps
  build_dep="apt-get build-dep -y -q -o APT::Install-Recommends=false"
  hooks=(--customize-hook="mkdir -p \"\$1$deps/debian\" \"\$1/build\""
         --customize-hook="copy-in debian/control debian/changelog $deps/debian"
         --customize-hook="chroot \"\$1\" $build_dep -P nocheck $deps")
  for arch in "${foreign[@]}"; do
    hooks+=(--customize-hook="chroot \"\$1\" $build_dep -a $arch -P cross,nocheck $deps")
  done
  hooks+=(--customize-hook="rm -rf \"\$1$deps\"")
  timeout -k 10 1800 unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
    mmdebstrap --mode=root --variant=apt --quiet "${extra[@]}" \
      --architectures="$native,$(IFS=,; echo "${foreign[*]}")" \
      --aptopt='APT::Install-Recommends "false"' --skip=cleanup/apt/lists --skip=cleanup/apt/cache \
      --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
      --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
      "${hooks[@]}" "$suite" "$root.new" "$mirror" >"$cache/mmdebstrap.log" 2>&1 \
    || { tail -n 30 "$cache/mmdebstrap.log" >&2; rm -rf "$root.new"; fail "mmdebstrap could not make the build root"; }
  mv "$root.new" "$root"
  touch "$root/.complete"
  echo "$name: build root made in $(($(date +%s) - start)) s"
fi

source_copy=$(package_source "$folder")
profiles=nocheck
options=()
if [ "$architecture" != "$native" ]; then
  profiles=cross,nocheck
  options+=(-a "$architecture")
fi
# dpkg-buildpackage takes SOURCE_DATE_EPOCH from debian/changelog and the
# flags from dpkg-buildflags; the environment brings nothing else in.
unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
  bash -c 'set -e; mount -t proc proc "$1/proc"; mount --bind "$2" "$1/build"; shift 2; exec chroot "$@"' \
  _ "$root" "$folder" "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEB_BUILD_OPTIONS="nocheck parallel=$velmora_jobs" \
    sh -c 'cd "$1" && shift && apt-get build-dep -y -q -o APT::Install-Recommends=false --no-download "$@" ./ &&
           exec dpkg-buildpackage -b -us -uc "$@"' \
    _ "/build/$(basename "$source_copy")" -P"$profiles" "${options[@]}" >"$folder/build.log" 2>&1 \
  || { tail -n 30 "$folder/build.log" >&2; fail "dpkg-buildpackage failed for $architecture (log: $folder/build.log)"; }
