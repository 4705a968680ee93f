#!/usr/bin/env bash
# The desktop's package as a user of a Debian release installs it, with the
# package's own tests (debian/tests/control): autopkgtest installs
# build/packages/velmora_<version>_<architecture>.deb with apt in a fresh
# minimal root of that release (Debian 13, trixie, by default; lib.sh's
# debian_tarball), in its unshare back end, and runs the tests there.
#
#   test-package-root.sh [--root-only] [SUITE]
#                     --root-only: make the fresh root alone, ahead of the
#                     tests (scripts/test.sh does so beside its builds)
#
# The package is scripts/package.sh's. Needs root (the roots are made in
# mmdebstrap's root mode); skipped otherwise.
source "$(dirname "$0")/../lib.sh"
root_only=no
[ "${1:-}" != --root-only ] || { root_only=yes; shift; }
suite=${1:-trixie}
name=$(basename "$0")
if [ "$(id -u)" -ne 0 ]; then
  echo "$name: not root, the package in a fresh $suite root is not tried"
  exit 0
fi
# autopkgtest's unshare back end makes a user namespace, which the kernel
# refuses to a process in a chroot (a fresh root made by debootstrap, as a
# check of the install steps runs this in). There the package's tests cannot
# run, and this says so instead of waiting on a testbed that never starts.
if ! unshare --user --map-root-user true 2>/dev/null; then
  echo "$name: this system makes no user namespace (a chroot?), which autopkgtest's unshare back end needs: the package in a fresh $suite root is not tried"
  exit 0
fi
need_packages test
if [ "$root_only" = yes ]; then
  debian_tarball "$suite" apt >/dev/null
  exit
fi
package=$velmora_packages/velmora_$(velmora_version)_$(dpkg --print-architecture).deb
[ -f "$package" ] || { echo "$name: no $package: scripts/package.sh makes it" >&2; exit 1; }
start=$(date +%s)
tarball=$(debian_tarball "$suite" apt)
subordinate_ids_for_root
log=$(mktemp /tmp/velmora-autopkgtest-XXXXXX)
remove_on_exit "$log"
# autopkgtest copies the source tree it is given into the testbed: the
# source as a package build takes it, without the build directories.
sources=$(mktemp -d /tmp/velmora-autopkgtest-source-XXXXXX)
remove_on_exit "$sources"
source_copy=$(package_source "$sources")
# The root is brought up to date first (--apt-upgrade runs apt-get update):
# a cached root has the lists of the day it was made. Exit status 0 when
# every test passed; 8 is "no tests", which fails here too.
if ! autopkgtest --quiet --apt-upgrade "$package" "$source_copy/" -- unshare --release "$suite" --tarball "$tarball" >"$log" 2>&1; then
  cat "$log" >&2
  echo "$name: the package's tests failed in a fresh $suite root" >&2
  exit 1
fi
grep -E '^(command-line|demo-window|desktop-open) ' "$log"
echo "$name: $(basename "$package") installs with apt in a fresh $suite root and passes its tests ($(($(date +%s) - start)) s)"
