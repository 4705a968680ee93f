#!/usr/bin/env bash
# The maintainer's packages: Velmora's Debian packages for the desktop
# (amd64) and the handheld (armhf, arm64), each made by dpkg-buildpackage in
# the Debian 12 build root (scripts/release/build-root.sh), then checked:
#   - lintian finds no error and no warning in any package, and of its
#     hardening and stripping info tags only hardening-no-fortify-functions;
#   - reprotest builds each again from nothing, varying what a build may
#     meet (path, time, locale, time zone, umask, environment, home, search
#     path, kernel, address layout, number of CPUs: scripts/release/build-root.sh
#     says which it leaves out and why), and finds the same bytes;
#   - each holds the program, the demo ROM and its key mapping file, the
#     manual page, the copyright file and the changelog, and its program is
#     one of its architecture.
# The packages end up in build/packages/ as velmora_<version>_<architecture>.deb;
# each build's directory (build/packages/ARCH/) keeps its log, its .buildinfo
# and the debug symbols package dh_strip makes.
source "$(dirname "$0")/lib.sh"
need_packages package
version=$(velmora_version)
out=$PWD/$velmora_packages
architectures=("$(dpkg --print-architecture)" armhf arm64)
fail() { echo "package.sh: $*" >&2; exit 1; }

# The program's kind as file(1) names it, for each architecture.
program_kind() {
  case "$1" in
    amd64) echo 'ELF 64-bit LSB .*x86-64' ;;
    armhf) echo 'ELF 32-bit LSB .*ARM' ;;
    arm64) echo 'ELF 64-bit LSB .*ARM aarch64' ;;
  esac
}
# What every package holds, beside what dh adds by convention.
packaged_files=(usr/bin/velmora usr/share/velmora/demo.ch8 usr/share/velmora/demo usr/share/man/man6/velmora.6.gz
                usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz usr/share/doc/velmora/README
                usr/share/applications/org.velmora.Velmora.desktop usr/share/metainfo/org.velmora.Velmora.metainfo.xml
                usr/share/mime/packages/org.velmora.Velmora.xml
                usr/share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg)

debs=()
scratch=$(mktemp -d)
remove_on_exit "$scratch"
# Debian 13's lintian runs AppStream's validator, which warns that the
# metadata names no home page (url-homepage-missing): Velmora has none to
# name. The desktop-open autopkgtest validates the same metadata on both
# releases and lets that warning alone pass, so only the tag is left out
# here, where this lintian knows it (Debian 12's does not, and refuses to
# suppress a tag it does not know).
lintian_suppressed=()
! lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1 \
  || lintian_suppressed=(--suppress-tags appstream-metadata-validation-failed)
for architecture in "${architectures[@]}"; do
  start=$(date +%s)
  deb=velmora_${version}_$architecture.deb
  bash scripts/release/build-root.sh package "$architecture" "$out/$architecture"
  cp "$out/$architecture/$deb" "$out/$deb"
  debs+=("$out/$deb")

  # What Debian asks of a package. Fortification is built in
  # (dpkg-buildflags), but the one call lintian would see checked, poll()
  # on a single pollfd, is proven in bounds by the compiler, which then
  # calls plain poll; lintian counts checked calls and finds none.
  report=$(lintian --fail-on error,warning --display-info "${lintian_suppressed[@]}" "$out/$deb" 2>/dev/null) \
    || { echo "$report" >&2; fail "lintian rejects $deb"; }
  unhardened=$(grep -E '^I: [^ ]+ (hardening-|binary-has-unneeded-section)' <<<"$report" \
    | grep -v ' hardening-no-fortify-functions ' || true)
  [ -z "$unhardened" ] || fail "lintian finds $deb unhardened or unstripped:"$'\n'"$unhardened"

  contents=$(dpkg-deb -c "$out/$deb")
  for file in "${packaged_files[@]}"; do
    grep -q " \./$file\$" <<<"$contents" || fail "$deb has no /$file"
  done
  rm -rf "$scratch/unpacked"
  dpkg-deb -x "$out/$deb" "$scratch/unpacked"
  file -b "$scratch/unpacked/usr/bin/velmora" | grep -q "$(program_kind "$architecture")" \
    || fail "$deb: /usr/bin/velmora is $(file -b "$scratch/unpacked/usr/bin/velmora")"

  # The same source built again from nothing, with reprotest's variations.
  bash scripts/release/build-root.sh reprotest "$architecture" "$out/$architecture"

  echo "package.sh: $deb, the same again under reprotest ($(($(date +%s) - start)) s); Depends: $(dpkg-deb -f "$out/$deb" Depends)"
  info=$(sed -n 's/^I: [^ ]* \([^ ]*\).*/\1/p' <<<"$report" | sort -u | tr '\n' ' ')
  echo "package.sh: lintian's info tags for $deb: ${info:-none}"
done
ls -l "${debs[@]}"
