#!/usr/bin/env bash
# Builds Velmora in the project's build root, for this machine's
# architecture (amd64) or, cross, for the handheld's (armhf, arm64):
#
#   build-root.sh package ARCH DIRECTORY
#                                       the Debian package, by dpkg-buildpackage
#                                       (-a ARCH and the cross profile for ARM; the
#                                       nocheck profile, as the tests are the
#                                       project's test run's), into DIRECTORY from a
#                                       copy of the source in DIRECTORY/velmora-VERSION
#   build-root.sh reprotest ARCH DIRECTORY
#                                       reprotest's check of that package build: the
#                                       same source built again with its variations
#                                       must give the same packages
#   build-root.sh build ARM_ARCH [--test]
#                                       a CMake build of this source with the
#                                       configure preset ARM_ARCH (armhf, arm64:
#                                       CMakePresets.json, which names its directory):
#                                       the program, its unit tests and the handheld
#                                       benchmark's references; --test runs the
#                                       unit tests, under qemu's user mode
#
# The root is Debian 12 (bookworm), whatever this machine runs, so that the
# packages ask for no library newer than Debian 12's and install on Debian
# 12 and 13 alike. mmdebstrap makes it from this machine's own Debian
# archive (lib.sh's debian_mirror), with armhf and arm64 beside the native
# architecture (multiarch), the cross compilers (crossbuild-essential-ARCH),
# reprotest and, for each architecture, the build dependencies that debian/control
# names (apt-get build-dep: libsdl1.2-dev:ARCH and, for the tests,
# libgtest-dev:ARCH). Nothing of another architecture runs to make it: its
# packages are unpacked and configured by the native dpkg, whose maintainer
# scripts are shell. It is cached in build/build-root/, keyed by
# debian/control, the code that makes it and the archive, with the packages
# it was made of: libsdl1.2-dev is of one architecture at a time, so each
# build first installs its own architecture's build dependencies from that
# cache (apt-get build-dep --no-download).
#
# Each build runs in a mount and PID namespace of its own: /proc, the
# directories it works in and this machine's static qemu (for the tests) are
# mounted into the root there, so nothing stays mounted and nothing started
# there outlives the build, however it ends. Needs root.
source "$(dirname "$0")/lib.sh"
name=$(basename "$0")
fail() { echo "$name: $*" >&2; exit 1; }
usage() { echo "usage: $name package ARCH DIRECTORY | reprotest ARCH DIRECTORY | build ARM_ARCH [--test]" >&2; exit 2; }
[ $# -ge 2 ] || usage
mode=$1 architecture=$2
run_tests_too=no
case "$mode:$#:${3:-}" in
  package:3:* | reprotest:3:*) directory=$(mkdir -p "$3" && cd "$3" && pwd) ;;
  build:2:) ;;
  build:3:--test) run_tests_too=yes ;;
  *) usage ;;
esac
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap's root mode, chroot)"
require_commands test mmdebstrap unshare chroot flock

suite=bookworm
native=$(dpkg --print-architecture)
foreign=(armhf arm64)
case " $native ${foreign[*]} " in
  *" $architecture "*) ;;
  *) fail "the build root builds for $native ${foreign[*]}, not '$architecture'" ;;
esac
[ "$mode" != build ] || [ "$architecture" != "$native" ] \
  || fail "the $native build is scripts/build.sh's; the root's CMake builds are the ARM ones"
mirror=$(debian_mirror) || fail "no Debian archive in this machine's apt sources"
propagation=$(private_mount_propagation) || exit 1
cache=$PWD/$velmora_build/build-root

# Makes the root in DIRECTORY, logging to LOG.
build_root_make() {  # directory log
  local deps=/tmp/velmora-build-deps arch extra hooks
  local build_dep="apt-get build-dep -y -q -o APT::Install-Recommends=false"
  # apt-get build-dep -a brings the other architecture's libraries, not its compilers.
  # reprotest with what its variations use: faketime for the time, every
  # locale for the locales.
  extra=(--include="$(printf 'crossbuild-essential-%s,' "${foreign[@]}")reprotest,faketime,locales-all")
  [[ $mirror != https:* ]] || extra+=(--include=ca-certificates)
  hooks=(--customize-hook="mkdir -p \"\$1$deps/debian\" \"\$1/build\" \"\$1/src\"; touch \"\$1/usr/bin/qemu-user\""
         --customize-hook="copy-in debian/control debian/changelog $deps/debian"
         --customize-hook="chroot \"\$1\" $build_dep -P nocheck $deps")
  for arch in "${foreign[@]}"; do
    hooks+=(--customize-hook="chroot \"\$1\" $build_dep -a $arch -P cross $deps")
  done
  hooks+=(--customize-hook="rm -rf \"\$1$deps\"")
  timeout -k 10 1800 unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
    mmdebstrap --mode=root --variant=apt --quiet "${extra[@]}" \
      --architectures="$native,$(IFS=,; echo "${foreign[*]}")" \
      --aptopt='APT::Install-Recommends "false"' --skip=cleanup/apt/lists --skip=cleanup/apt/cache \
      --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
      --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
      "${hooks[@]}" "$suite" "$1" "$mirror" >"$2" 2>&1
}

key=$({ declare -f build_root_make; cat debian/control; echo "$suite $mirror $native ${foreign[*]}"; } | sha256sum | cut -c1-16)
root=$cache/$suite-$key
mkdir -p "$cache"
# One build at a time: each installs its architecture's build dependencies.
exec {lock}>"$cache/lock"
flock -x -w 1800 "$lock" || fail "$cache/lock stayed taken"
if [ ! -e "$root/.complete" ]; then
  start=$(date +%s)
  echo "$name: making the $suite build root for $native ${foreign[*]} (cached in ${root#"$PWD"/})"
  rm -rf "$cache"/"$suite"-*
  build_root_make "$root.new" "$cache/mmdebstrap.log" \
    || { tail -n 30 "$cache/mmdebstrap.log" >&2; rm -rf "$root.new"; fail "mmdebstrap could not make the build root"; }
  mv "$root.new" "$root"
  touch "$root/.complete"
  echo "$name: build root made in $(($(date +%s) - start)) s"
fi

# in_root DIRECTORY MOUNT WORKDIR COMMAND ARGUMENT...: runs the shell command
# line COMMAND (its arguments as $1, $2, ...) in the root, in WORKDIR, with
# DIRECTORY mounted at MOUNT (/src, or a directory of /build), after apt-get
# build-dep has installed the build dependencies of the source in WORKDIR
# for the build's architecture and profiles ($build_dep_options). The
# environment brings in only the jobs.
in_root() {
  local source=$1 mount=$2 workdir=$3 command=$4
  shift 4
  local qemu=/usr/bin/qemu-arm-static
  [ "$architecture" != arm64 ] || qemu=/usr/bin/qemu-aarch64-static
  unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
    bash -c 'set -e; root=$1 source=$2 mount=$3 qemu=$4; shift 4
             mount -t proc proc "$root/proc"
             # A directory of /build gets its mount point on a file system of the namespace.
             case $mount in /build/*) mount -t tmpfs tmpfs "$root/build"; mkdir -p "$root$mount" ;; esac
             mount --bind "$source" "$root$mount"
             [ ! -x "$qemu" ] || mount --bind "$qemu" "$root/usr/bin/qemu-user"
             exec chroot "$root" "$@"' \
    _ "$root" "$source" "$mount" "$qemu" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      VELMORA_JOBS="$velmora_jobs" sh -c "cd '$workdir' && apt-get build-dep -y -q -o APT::Install-Recommends=false -o Dpkg::Use-Pty=0 \
        --no-download $build_dep_options ./ >/dev/null && $command" _ "$@"
}

build_dep_options=-Pnocheck
[ "$architecture" = "$native" ] || build_dep_options="-a $architecture -Pcross,nocheck"
build_command="env DEB_BUILD_OPTIONS='nocheck parallel=$velmora_jobs' dpkg-buildpackage -b -us -uc $build_dep_options"

if [ "$mode" = reprotest ]; then
  # reprotest builds the same source again from nothing, with every
  # variation of its own that a build in this root can honour, and compares
  # the packages with those of the package build in DIRECTORY. Left out:
  # user_group, which needs a second user and sudo; fileordering, which
  # needs disorderfs and FUSE; domain_host, which needs a user namespace,
  # which the kernel refuses inside a chroot, or sudo -h, which Debian 12's
  # sudo takes only to list privileges.
  experiment=$directory/reprotest
  rm -rf "$experiment"
  # The control build laid out as reprotest lays out its own: the
  # packages beside the (empty) directory the source was built in.
  mkdir -p "$experiment/control/source-root"
  cp "$directory"/*.deb "$experiment/control/"
  source_copy=$(package_source "$experiment")
  log=$directory/reprotest.log
  in_root "$experiment" /build/reprotest "/build/reprotest/$(basename "$source_copy")" \
    'cd .. && exec reprotest --variations=+all,-user_group,-fileordering,-domain_host \
       --min-cpus="$VELMORA_JOBS" --control-build=control --store-dir=result \
       --no-diffoscope -c "$2" "$1" "../*.deb" -- null' "$(basename "$source_copy")" "$build_command" >"$log" 2>&1 \
    || { tail -n 40 "$log" >&2; fail "reprotest found the $architecture packages unreproducible, or could not build (log: $log)"; }
  rm -rf "$experiment"
  exit 0
fi

if [ "$mode" = package ]; then
  log=$directory/build.log
  source_copy=$(package_source "$directory")
  # dpkg-buildpackage takes SOURCE_DATE_EPOCH from debian/changelog and the
  # flags from dpkg-buildflags. The directory's own name is in the build's
  # paths, so that builds in two directories of other names show that no build
  # path reaches the package.
  in_root "$directory" "/build/$(basename "$directory")" "/build/$(basename "$directory")/$(basename "$source_copy")" \
    "exec $build_command" >"$log" 2>&1 \
    || { tail -n 30 "$log" >&2; fail "dpkg-buildpackage failed for $architecture (log: $log)"; }
  exit 0
fi

# The CMake build, as its preset says: the cross compiler, the
# architecture's pkg-config and libraries, and qemu's user mode running each
# test program (it finds the architecture's loader and libraries where
# multiarch puts them).
relative=$(preset_directory "$architecture")
directory=$PWD/$relative
# A directory configured elsewhere (outside the root, before the root made the
# ARM builds) is built again from nothing.
if [ -e "$directory/CMakeCache.txt" ] && ! grep -qx 'CMAKE_HOME_DIRECTORY:INTERNAL=/src' "$directory/CMakeCache.txt"; then
  rm -rf "$directory"
fi
mkdir -p "$directory"
processor=arm
[ "$architecture" != arm64 ] || processor=aarch64
[ "$run_tests_too" = no ] || require_commands test "qemu-$processor-static"
build_dep_options="-a $architecture -Pcross"
steps='cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j"$VELMORA_JOBS"'
[ "$run_tests_too" = no ] || steps+=' && bash -c "source scripts/lib.sh && run_tests \"\$0\" unit" "$2"'
in_root "$PWD" /src /src "$steps" "$architecture" "$relative" \
  || fail "the $architecture build in $relative failed"
