#!/usr/bin/env bash
# Installs the Debian packages Velmora needs that are not installed yet, on
# Debian 12 or Debian 13. debian/control names them (apt-get build-dep ./):
#   install-deps.sh run          what building needs (the nocheck profile), and
#                                python3 for the assembler
#   install-deps.sh test         that, the unit tests' and every tool of the
#                                test command (the profile pkg.velmora.devtools)
#   install-deps.sh package      run, and what scripts/package.sh needs to build
#                                the three packages in their build root (the
#                                profile pkg.velmora.packages), not the tests'
#   install-deps.sh bundle       what scripts/bundle.sh needs on this machine:
#                                mmdebstrap, which makes the Debian 11 root
#                                that the bundles are built in, and the tools
#                                that date and check them there (dpkg-dev,
#                                readelf, Python); nothing that builds, as
#                                nothing is built outside that root
#   install-deps.sh screenshot   run, and what scripts/release/screenshot.sh needs
#   install-deps.sh profile      test, and the profilers docs/PERFORMANCE.md uses
# What no package build could name is listed here: the bundles', the
# screenshot and profiling tools, and the second SDL 1.2 the tests run on,
# which exists only where the release's SDL 1.2 is the classic one.
# What it installs is marked as installed automatically: `apt-get
# autoremove` removes it again. As root, or through sudo.
source "$(dirname "$0")/lib.sh"

# The assembler (tools/chip8asm.py), for the README's own ROM; the package
# build needs no Python.
run_packages=(python3)
# scripts/bundle.sh's, outside its root: mmdebstrap (on amd64, the root's
# own architecture, it needs no emulation), the release's date
# (dpkg-parsechangelog), the glibc floor (readelf) and the port's archive
# (Python).
bundle_packages=(mmdebstrap dpkg-dev binutils python3)
screenshot_packages=(xvfb xdotool imagemagick)
profile_packages=(valgrind linux-perf)

apt_quiet=(-y -qq --no-install-recommends -o DPkg::Lock::Timeout=600
           -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
# No questions, also not dpkg's about a configuration file that is there
# already (a package's file an administrator or an image put in place): it
# keeps the file that is there, as the default answer does. A question would
# read the end of a script's standard input and fail the install.
# shellcheck disable=SC2034 # as_root's (scripts/lib.sh)
ROOT_COMMAND="bash scripts/install-deps.sh ${1:-run}"
apt_get() { as_root apt-get "$@"; }

# A fresh machine's apt has no lists to ask yet.
apt-cache show --no-all-versions libsdl1.2-dev >/dev/null 2>&1 || apt_get update -qq

case "${1:-run}" in
  run | screenshot) profile=nocheck ;;
  package) profile=nocheck,pkg.velmora.packages ;;
  test | profile) profile=pkg.velmora.devtools ;;
  bundle) profile= ;;
  *) echo "usage: $0 [run|test|package|bundle|screenshot|profile]" >&2; exit 2 ;;
esac
# dpkg-checkbuilddeps answers without apt where everything is there.
if [ -n "$profile" ] && ! { command -v dpkg-checkbuilddeps >/dev/null && dpkg-checkbuilddeps -P "$profile" debian/control 2>/dev/null; }; then
  echo "Installing the build dependencies of debian/control (profile $profile)"
  before=$(installed_packages)
  apt_get build-dep "${apt_quiet[@]}" -P "$profile" ./ >/dev/null
  # What building needs goes again with apt-get autoremove.
  mark_installed_since "$before"
fi

# The second SDL 1.2 the tests run on. Where the release's libsdl1.2debian is
# the classic library (Debian 12), sdl12-compat comes beside it as
# libsdl1.2-compat, in a directory of its own that replaces nothing. Where
# libsdl1.2debian is sdl12-compat itself (Debian 13), there is no second one.
second_sdl_package() {
  local source
  source=$(apt-cache show --no-all-versions libsdl1.2debian 2>/dev/null | sed -n 's/^Source: *\([^ ]*\).*/\1/p')
  [ "$source" = sdl12-compat ] || echo libsdl1.2-compat
}

wanted=()
case "${1:-run}" in
  run | package) wanted=("${run_packages[@]}") ;;
  bundle) wanted=("${bundle_packages[@]}") ;;
  screenshot) wanted=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
  test) mapfile -t wanted < <(second_sdl_package) ;;
  profile) mapfile -t wanted < <(second_sdl_package; printf '%s\n' "${profile_packages[@]}") ;;
esac
missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
before=$(installed_packages)
apt_get install "${apt_quiet[@]}" "${missing[@]}"
mark_installed_since "$before"
