#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet, on
# Debian 12 or Debian 13.
#   install-deps.sh run    what building and running needs
#   install-deps.sh test   that, and everything the tests need
#   install-deps.sh screenshot   that, and what scripts/screenshot.sh needs
#   install-deps.sh profile      the test set, and the profilers docs/PERFORMANCE.md uses
# The names below are the same on both releases. The two that are not are
# asked of apt, so that no list of releases needs keeping: the clang runtime
# that goes with the clang installed, and sdl12-compat beside the classic
# SDL 1.2 where the release's SDL 1.2 is the classic one.
source "$(dirname "$0")/lib.sh"

run_packages=(g++ make cmake pkg-config libsdl1.2-dev)
screenshot_packages=(xvfb xdotool imagemagick)
profile_packages=(valgrind linux-perf)
test_packages=(libgtest-dev libbenchmark-dev xvfb python3 libx11-dev libxtst-dev
               crossbuild-essential-armhf crossbuild-essential-arm64 qemu-user-static debian-archive-keyring file
               clang lintian dpkg-dev groff-base
               qemu-system-arm mmdebstrap cpio kmod device-tree-compiler
               sway grim wtype)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt_updated=false
apt_update_once() {
  $apt_updated && return
  "${sudo[@]}" apt-get update -qq
  apt_updated=true
}

# apt_knows PACKAGE: the archive's lists hold the package.
apt_knows() { apt-cache show --no-all-versions "$1" >/dev/null 2>&1; }

# The fuzzing build's runtime (libFuzzer, the sanitizers) of the clang that
# `clang` installs: libclang-rt-dev, which comes from the same source as
# `clang` and follows its version; in an archive older than that package, the
# runtime named after clang's version (clang-14: libclang-rt-14-dev).
clang_runtime_package() {
  if apt_knows libclang-rt-dev; then
    echo libclang-rt-dev
    return
  fi
  local version
  version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  [ -n "$version" ] && echo "libclang-rt-$version-dev"
}

# The second SDL 1.2 the tests run on. Where the release's libsdl1.2debian is
# the classic library (Debian 12), sdl12-compat comes beside it as
# libsdl1.2-compat, in a directory of its own that replaces nothing. Where
# libsdl1.2debian is sdl12-compat itself (Debian 13), there is no second one.
second_sdl_package() {
  local source
  source=$(apt-cache show --no-all-versions libsdl1.2debian 2>/dev/null | sed -n 's/^Source: *\([^ ]*\).*/\1/p')
  [ "$source" = sdl12-compat ] || echo libsdl1.2-compat
}

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  screenshot) wanted=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
  profile) wanted=("${run_packages[@]}" "${test_packages[@]}" "${profile_packages[@]}") ;;
  *) echo "usage: $0 [run|test|screenshot|profile]" >&2; exit 2 ;;
esac
case "${1:-run}" in
  test | profile)
    # A fresh machine's apt has no lists to ask yet.
    apt_knows libsdl1.2debian || apt_update_once
    clang_runtime=$(clang_runtime_package) \
      || { echo "$(basename "$0"): apt names no runtime for clang" >&2; exit 1; }
    wanted+=("$clang_runtime")
    second_sdl=$(second_sdl_package)
    [ -z "$second_sdl" ] || wanted+=("$second_sdl")
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
apt_update_once
# No questions, also not dpkg's about a configuration file that is there
# already (a package's file an administrator or an image put in place): it
# keeps the file that is there, as the default answer does. A question would
# read the end of a script's standard input and fail the install.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}"
