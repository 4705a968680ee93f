#!/usr/bin/env bash
# Writes dpkg's database of a cross build's sysroot (scripts/build-arm.sh
# runs it), as dpkg would have left it had it installed the sysroot's
# packages there. With it, dpkg-shlibdeps works out an ARM package's Depends
# as it does a native package's: from the libraries the program links and
# the symbols files of the packages that hold them (cmake/Packaging.cmake
# points it here through DPKG_ADMINDIR).
#
#   sysroot-dpkg-database.sh ARCHITECTURE SYSROOT DEBS RUNTIME_DEBS
#
#   SYSROOT/var/lib/dpkg/status           every package's control fields, installed
#   SYSROOT/var/lib/dpkg/info/NAME.list   its files, as paths on this machine
#                                         (SYSROOT/usr/lib/...): dpkg-shlibdeps asks
#                                         dpkg-query which package holds a library
#                                         by the path it found the library at
#   SYSROOT/var/lib/dpkg/info/NAME.symbols, NAME.shlibs
#                                         the package's own records of its libraries:
#                                         the version that brought each symbol
#
# The packages in DEBS are unpacked in the sysroot. Those in RUNTIME_DEBS,
# the C and C++ runtime, are not: the cross compiler's own libraries are
# linked into SYSROOT/lib under the names the packages give them
# (ld-linux-armhf.so.3, libc.so.6, libstdc++.so.6, ...), and stand for the
# packages' files of those names. Their records are then true of them only
# where the cross compiler's runtime is no newer than the package: a newer
# library may have symbols the package's records do not know, and
# dpkg-shlibdeps would then ask for too old a version. That is checked here.
script=$(readlink -f "$0")
source "$(dirname "$0")/lib.sh"
[ $# -eq 4 ] || { echo "usage: $0 ARCHITECTURE SYSROOT DEBS RUNTIME_DEBS" >&2; exit 2; }
architecture=$1 sysroot=$2 debs=$3 runtime_debs=$4
admindir=$sysroot/var/lib/dpkg
fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# upstream_version VERSION: the version without its Debian revision
# (2.36-9+deb12u10 and 2.36-8cross1 are both 2.36).
upstream_version() { local version=${1#*:}; echo "${version%-*}"; }

for deb in "$runtime_debs"/*.deb; do
  package=$(dpkg-deb -f "$deb" Package)
  version=$(dpkg-deb -f "$deb" Version)
  cross_version=$(dpkg-query -W -f='${Version}' "$package-$architecture-cross" 2>/dev/null) \
    || fail "$package-$architecture-cross, the cross compiler's $package, is not installed"
  if dpkg --compare-versions "$(upstream_version "$cross_version")" gt "$(upstream_version "$version")"; then
    fail "the cross compiler's $package ($cross_version) is newer than the archive's $package:$architecture" \
      "($version), whose records would miss its new symbols: fetch the package lists again" \
      "(remove $(dirname "$runtime_debs")/apt/lists and $runtime_debs)"
  fi
done

# register DEB FILES: the package's stanza into status, its records into
# info/, and the files that FILES prints (reading the package) into its list.
register() {
  local deb=$1 list_files=$2 fields name control file
  fields=$(dpkg-deb -f "$deb")
  name=$(sed -n 's/^Package: //p' <<<"$fields")
  # dpkg names the records of a package that may be installed for several
  # architectures at once (Multi-Arch: same) with its architecture.
  grep -qx 'Multi-Arch: same' <<<"$fields" && name=$name:$(sed -n 's/^Architecture: //p' <<<"$fields")
  { sed -n '/^Package: /p' <<<"$fields"
    echo "Status: install ok installed"
    grep -v '^Package: ' <<<"$fields"
    echo; } >> "$new/status"
  control=$(mktemp -d "$new/control.XXXXXX")
  dpkg-deb -e "$deb" "$control"
  for file in symbols shlibs; do
    [ ! -f "$control/$file" ] || cp "$control/$file" "$new/info/$name.$file"
  done
  rm -rf "$control"
  "$list_files" "$deb" > "$new/info/$name.list"
}

# What a package unpacked in the sysroot holds there.
unpacked_files() {
  dpkg-deb --fsys-tarfile "$1" | tar -t | awk -v root="$sysroot" '{ sub(/^\.\//, ""); sub(/\/$/, ""); print root "/" $0 }'
}

# The sysroot's links to the cross compiler's libraries that bear the names
# of a runtime package's files.
runtime_files() {
  dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|.*/||' | sort -u | while read -r name; do
    [ -z "$name" ] || [ ! -L "$sysroot/lib/$name" ] || echo "$sysroot/lib/$name"
  done
}

# The database is written again only when what it is made of changed: the
# packages, the sysroot's place and its runtime links, this script.
key=$({ echo "$sysroot"; ls "$debs" "$runtime_debs" "$sysroot/lib"; cat "$script"; } | sha256sum | cut -c1-16)
key_file=$sysroot/.unpacked/dpkg-database
[ "$(cat "$key_file" 2>/dev/null)" != "$key" ] || [ ! -s "$admindir/status" ] || exit 0

# Written beside the database and swapped in whole: a stopped run leaves the
# last complete one.
new=$admindir.new
rm -rf "$new"
mkdir -p "$new/info" "$new/updates"
: > "$new/status"
# The records' names carry the architecture where dpkg's format 1 says so.
echo 1 > "$new/info/format"
for deb in "$debs"/*.deb; do register "$deb" unpacked_files; done
for deb in "$runtime_debs"/*.deb; do register "$deb" runtime_files; done
rm -rf "$admindir"
mv "$new" "$admindir"
mkdir -p "$(dirname "$key_file")"
echo "$key" > "$key_file"
