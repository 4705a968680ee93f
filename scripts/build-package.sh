#!/usr/bin/env bash
# Builds Velmora's Debian package for this machine, and nothing more: apt
# installs the package's build dependencies (apt-get build-dep, from
# debian/control), then dpkg-buildpackage builds it from a copy of the
# source in build/packages/. The tests are the project's own test run's
# (scripts/test.sh), so neither their build dependencies nor their run come
# along (the nocheck profile). The package is
# build/packages/velmora_<version>_<architecture>.deb:
#
#   bash scripts/build-package.sh          (as root, or a user with sudo)
#   apt-get install --no-install-recommends ./build/packages/velmora_*_$(dpkg --print-architecture).deb
source "$(dirname "$0")/lib.sh"
# A fresh machine's apt has no lists yet.
apt-cache show --no-all-versions libsdl1.2-dev >/dev/null 2>&1 || as_root apt-get update -qq
apt_log=$(mktemp)
remove_on_exit "$apt_log"
before=$(installed_packages)
as_root apt-get build-dep -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 -P nocheck ./ >"$apt_log"
# What building needs goes again with apt-get autoremove.
mark_installed_since "$before"
# What apt fetched and installed, in its own words.
grep -E '^(Need to get|After this operation|[0-9]+ upgraded)' "$apt_log" || true
architecture=$(dpkg --print-architecture)
directory=$velmora_packages/$architecture
source_copy=$(package_source "$directory")
(cd "$source_copy" && DEB_BUILD_OPTIONS="nocheck parallel=$velmora_jobs" dpkg-buildpackage -b -us -uc -Pnocheck) \
  >"$directory/build.log" 2>&1 || { tail -n 30 "$directory/build.log" >&2; echo "build-package.sh: the build failed (log: $directory/build.log)" >&2; exit 1; }
deb=velmora_$(velmora_version)_$architecture.deb
cp "$directory/$deb" "$velmora_packages/$deb"
echo "build-package.sh: $velmora_packages/$deb"
