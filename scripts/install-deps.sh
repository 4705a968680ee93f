#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet.
#   install-deps.sh run    what building and running needs
#   install-deps.sh test   that, and everything the tests need
set -euo pipefail

run_packages=(g++ make cmake pkg-config libsdl1.2-dev)
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool python3
               crossbuild-essential-armhf qemu-user-static dpkg-dev debian-archive-keyring file)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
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
