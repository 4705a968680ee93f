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
#                                       CMakePresets.json, which names its directory
#                                       and the architecture's toolchain file):
#                                       the program, its unit tests and the handheld
#                                       benchmark's references; --test runs the
#                                       unit tests, under qemu's user mode
#
# The root is Debian 12 (bookworm), whatever this machine runs, so that the
# packages ask for no library newer than Debian 12's and install on Debian
# 12 and 13 alike. lib.sh's debian_root makes it with mmdebstrap, as it
# makes the other roots, as a directory, from this machine's own Debian
# archive, with armhf and arm64 beside the native architecture
# (multiarch), the cross compilers (crossbuild-essential-ARCH), reprotest
# and, for each architecture, the build dependencies that debian/control
# names (apt-get build-dep: libsdl1.2-dev:ARCH and, for the tests,
# libgtest-dev:ARCH). Nothing of another architecture runs to make it: its
# packages are unpacked and configured by the native dpkg, whose maintainer
# scripts are shell. It is cached in build/roots/, keyed by
# debian/control, the options that make it and the archive, with the packages
# it was made of: libsdl1.2-dev is of one architecture at a time, so each
# build first installs its own architecture's build dependencies from that
# cache (apt-get build-dep --no-download).
#
# Each build runs in a mount and PID namespace of its own (lib.sh's
# run_in_root): /proc, the directories it works in and this machine's static
# qemu (for the tests, at the path the architecture's toolchain file names
# as its emulator) are mounted into the root there, so nothing stays
# mounted and nothing started there outlives the build, however it ends.
# Needs root.
source "$(dirname "$0")/../lib.sh"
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
require_commands package mmdebstrap unshare chroot flock

suite=bookworm
native=$(dpkg --print-architecture)
foreign=(armhf arm64)
case " $native ${foreign[*]} " in
  *" $architecture "*) ;;
  *) fail "the build root builds for $native ${foreign[*]}, not '$architecture'" ;;
esac
[ "$mode" != build ] || [ "$architecture" != "$native" ] \
  || fail "the $native build is scripts/build.sh's; the root's CMake builds are the ARM ones"

# The emulators the ARM toolchain files name, which each build mounts from
# this machine: the root holds an empty file at each path to mount over.
emulators=()
for arch in "${foreign[@]}"; do
  emulators+=("\"\$1$(toolchain_setting "$arch" CMAKE_CROSSCOMPILING_EMULATOR)\"")
done
# The root's options, beside debian_root's own. Its apt lists and the
# packages it was made of stay in it, for the builds' apt-get build-dep
# --no-download.
build_dep="apt-get build-dep -y -q -o APT::Install-Recommends=false"
deps=/tmp/velmora-build-deps
# apt-get build-dep -a brings the other architecture's libraries, not its compilers.
# reprotest with what its variations use: faketime for the time, every
# locale for the locales.
root_options=(--architectures="$native,$(IFS=,; echo "${foreign[*]}")"
  --include="$(printf 'crossbuild-essential-%s,' "${foreign[@]}")reprotest,faketime,locales-all"
  --skip=cleanup/apt/lists --skip=cleanup/apt/cache --key-file=debian/control
  --customize-hook="mkdir -p \"\$1$deps/debian\" \"\$1/build\" \"\$1/src\"; touch ${emulators[*]}"
  --customize-hook="copy-in debian/control debian/changelog $deps/debian"
  --customize-hook="chroot \"\$1\" $build_dep -P nocheck $deps")
for arch in "${foreign[@]}"; do
  root_options+=(--customize-hook="chroot \"\$1\" $build_dep -a $arch -P cross $deps")
done
root_options+=(--customize-hook="rm -rf \"\$1$deps\"")
mkdir -p "$velmora_build/roots"
# One build at a time: each installs its architecture's build dependencies.
exec {lock}>"$velmora_build/roots/build-root.lock"
flock -x -w 1800 "$lock" || fail "$velmora_build/roots/build-root.lock stayed taken"
root=$(debian_root directory "$suite" apt "${root_options[@]}") || fail "no build root"

# in_root DIRECTORY MOUNT WORKDIR COMMAND ARGUMENT...: runs the shell command
# line COMMAND (its arguments as $1, $2, ...) in the root (lib.sh's
# run_in_root), in WORKDIR, with DIRECTORY mounted at MOUNT (/src, or a
# directory of /build) and this machine's static qemu where the toolchain
# file of the build's architecture names its emulator (where it names one),
# after apt-get build-dep has installed the build dependencies of the source
# in WORKDIR for the build's architecture and profiles ($build_dep_options).
in_root() {
  local source=$1 mount=$2 workdir=$3 command=$4
  shift 4
  local mounts=()
  # A directory of /build gets its mount point on a file system of the namespace.
  [[ $mount != /build/* ]] || mounts+=(--tmpfs /build)
  mounts+=(--bind "$source:$mount")
  [ -z "$emulator" ] || [ ! -x "$emulator" ] || mounts+=(--bind "$emulator:$emulator")
  run_in_root "$root" "${mounts[@]}" -- "cd '$workdir' && apt-get build-dep -y -q -o APT::Install-Recommends=false \
    -o Dpkg::Use-Pty=0 --no-download $build_dep_options ./ >/dev/null && $command" "$@"
}

emulator=$(toolchain_setting "$architecture" CMAKE_CROSSCOMPILING_EMULATOR)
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
  # shellcheck disable=SC2016 # the root's shell expands it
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
# multiarch puts them), all of them named by the toolchain file.
relative=$(preset_directory "$architecture")
directory=$PWD/$relative
# A directory configured elsewhere (outside the root, before the root made the
# ARM builds) or without the toolchain file (before the presets named one)
# is built again from nothing: CMake reads a toolchain file only when it
# first configures a directory.
if [ -e "$directory/CMakeCache.txt" ] && ! { grep -qx 'CMAKE_HOME_DIRECTORY:INTERNAL=/src' "$directory/CMakeCache.txt" \
     && grep -qx "CMAKE_TOOLCHAIN_FILE:FILEPATH=/src/$(toolchain_file "$architecture")" "$directory/CMakeCache.txt"; }; then
  rm -rf "$directory"
fi
mkdir -p "$directory"
[ "$run_tests_too" = no ] || require_commands package "$emulator"
build_dep_options="-a $architecture -Pcross"
# shellcheck disable=SC2016 # the root's shell expands these
steps='cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j"$VELMORA_JOBS"'
# shellcheck disable=SC2016 # the root's shell expands these
[ "$run_tests_too" = no ] || steps+=' && bash -c "source scripts/lib.sh && run_tests \"\$0\" unit" "$2"'
in_root "$PWD" /src /src "$steps" "$architecture" "$relative" \
  || fail "the $architecture build in $relative failed"
