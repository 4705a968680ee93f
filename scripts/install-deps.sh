#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet.
#   install-deps.sh run    what building and running needs
#   install-deps.sh test   that, and everything the tests need
#   install-deps.sh screenshot   that, and what scripts/screenshot.sh needs
#   install-deps.sh profile      the test set, and the profilers docs/PERFORMANCE.md uses
source "$(dirname "$0")/lib.sh"

run_packages=(g++ make cmake pkg-config libsdl1.2-dev)
screenshot_packages=(xvfb xdotool imagemagick)
profile_packages=(valgrind linux-perf)
test_packages=(libgtest-dev libbenchmark-dev xvfb python3 libx11-dev
               crossbuild-essential-armhf crossbuild-essential-arm64 qemu-user-static debian-archive-keyring file
               clang libclang-rt-14-dev lintian groff-base
               qemu-system-arm mmdebstrap cpio kmod device-tree-compiler)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  screenshot) wanted=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
  profile) wanted=("${run_packages[@]}" "${test_packages[@]}" "${profile_packages[@]}") ;;
  *) echo "usage: $0 [run|test|screenshot|profile]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
