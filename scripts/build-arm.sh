#!/usr/bin/env bash
# Cross-builds Velmora for the handheld in build-arm/ (32-bit ARM, hard float,
# the default) or build-arm64/ (64-bit ARM):
#   build-arm/velmora               the program
#   build-arm/tests/velmora_tests   its unit tests (run them with scripts/test-arm.sh)
#   build-arm/bench/handheld/       the bare references of the handheld benchmark
# The packages are not made here but in the build root (scripts/package.sh).
#
# SDL 1.2, every library it links and googletest are Debian's packages of that
# architecture, fetched with apt-get download through a private apt state in build-arm/apt
# from the machine's own package sources (its dpkg and apt lists stay as they
# are) and unpacked with
# dpkg -x into build-arm/sysroot. Packages already fetched or unpacked are
# kept, so a second run only builds.
# The C and C++ runtime are the cross compiler's.
#
#   build-arm.sh [armhf|arm64|armel] [extra cmake arguments]
source "$(dirname "$0")/lib.sh"
root=$PWD

architecture=armhf
case "${1:-}" in
  armhf|arm64|armel) architecture=$1; shift ;;
esac
triplet=$(arm_triplet "$architecture")
qemu_user=qemu-arm-static
[ "$architecture" = arm64 ] && qemu_user=qemu-aarch64-static
build=$root/$(arm_build_folder "$architecture")
apt_state=$build/apt
debs=$build/debs
sysroot=$build/sysroot

require_commands test "$triplet-g++" "$qemu_user" apt-get dpkg cmake pkg-config

# A private apt: its own lists, cache and status, reading the machine's own
# package sources for $architecture only.
mkdir -p "$apt_state"/lists/partial "$apt_state"/cache/archives/partial \
         "$apt_state"/etc/preferences.d "$debs" "$sysroot"
touch "$apt_state/status"
apt_options=(
  -o "APT::Architecture=$architecture" -o "APT::Architectures::=$architecture"
  -o "Dir::State=$apt_state" -o "Dir::State::Lists=$apt_state/lists"
  -o "Dir::State::status=$apt_state/status" -o "Dir::Cache=$apt_state/cache"
  -o "Dir::Etc::SourceList=/etc/apt/sources.list"
  -o "Dir::Etc::SourceParts=/etc/apt/sources.list.d"
  -o "Dir::Etc::Preferences=$apt_state/etc/preferences"
  -o "Dir::Etc::PreferencesParts=$apt_state/etc/preferences.d"
  -o "APT::Sandbox::User=root" -qq
)

# The package set: SDL's runtime library with everything it depends on, as
# apt resolves it on an empty system, plus googletest's static libraries and
# SDL's development files (headers, libSDL.so, sdl.pc) without SDL's own
# development dependencies, which the program does not use. The C and C++
# runtime are the cross compiler's, so those packages are left out.
runtime_packages=(libc6 libgcc-s1 libstdc++6)
package_list=$build/packages.txt
if [ ! -s "$package_list" ]; then
  if ! ls "$apt_state"/lists/*_Packages* >/dev/null 2>&1; then
    echo "Fetching the $architecture package lists"
    apt-get "${apt_options[@]}" update
  fi
  {
    apt-get "${apt_options[@]}" -s --no-install-recommends install libsdl1.2debian libgtest-dev \
      | awk '$1 == "Inst" { print $2 }' \
      | grep -vxF -f <(printf '%s\n' "${runtime_packages[@]}") \
      | grep -Ev '^(gcc-[0-9]+-base|googletest)$'
    echo libsdl1.2-dev
  } | sort -u > "$package_list.new"
  mv "$package_list.new" "$package_list"
fi

# download_missing FOLDER PACKAGE...: fetches those of the packages that
# are not in the folder yet.
download_missing() {
  local folder=$1 package missing=()
  shift
  for package in "$@"; do
    ls "$folder/${package}"_*.deb >/dev/null 2>&1 || missing+=("$package:$architecture")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Downloading ${#missing[@]} $architecture packages"
  # Lists fetched long ago may name versions the archive has replaced since.
  (cd "$folder" && apt-get "${apt_options[@]}" download "${missing[@]}") || {
    apt-get "${apt_options[@]}" update
    (cd "$folder" && apt-get "${apt_options[@]}" download "${missing[@]}")
  }
}
mapfile -t sysroot_packages < "$package_list"
download_missing "$debs" "${sysroot_packages[@]}"

mkdir -p "$sysroot/.unpacked"
for deb in "$debs"/*.deb; do
  stamp=$sysroot/.unpacked/$(basename "$deb")
  [ -e "$stamp" ] && continue
  dpkg-deb -x "$deb" "$sysroot"
  touch "$stamp"
done

# One root for qemu's -L: the cross compiler's C and C++ runtime, linked into
# the sysroot's /lib where the ARM loader looks for them (/lib/ld-linux-armhf.so.3,
# /lib/ld-linux-aarch64.so.1).
mkdir -p "$sysroot/lib"
for library in /usr/"$triplet"/lib/ld-linux*.so.* /usr/"$triplet"/lib/*.so.[0-9]*; do
  ln -sfn "$library" "$sysroot/lib/$(basename "$library")"
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabihf.cmake" \
  -DVELMORA_ARM_TRIPLET="$triplet" -DVELMORA_ARM_SYSROOT="$sysroot" "$@" >/dev/null
cmake --build "$build" -j"$velmora_jobs"
