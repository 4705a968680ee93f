#!/usr/bin/env bash
# Builds the Debian packages of Velmora for the desktop (the build machine's
# architecture, from build/) and for the handheld (armhf from build-arm/,
# arm64 from build-arm64/), then checks them:
#   - lintian finds no error and no warning in any package, and no info
#     tag of hardening or stripping but hardening-no-fortify-functions;
#   - a second, clean build of each package in build-repro/ gives the same
#     bytes (the packages are reproducible: cmake/Packaging.cmake);
#   - both hold the manual page, the copyright file and the changelog;
#   - each one's Depends accept no libc6 older than the newest GLIBC_ symbol
#     version its program needs (so dpkg refuses it where the program could
#     not start), and that check refuses packages whose Depends are too weak;
#   - the armhf and arm64 packages hold an ARM program of their kind at /usr/bin/velmora;
#   - the native package installs with apt (which brings SDL 1.2), its program
#     answers --help, --version and a missing ROM ("bad file" and the reason),
#     and it is removed again. That round trip needs root and is skipped where
#     velmora is already installed, so an installed copy is never replaced.
# The packages end up in build/packages/ as
# velmora_<version>_<architecture>.deb.
source "$(dirname "$0")/lib.sh"
root=$PWD
out=$root/$velmora_build/packages

need_packages test
bash scripts/build.sh
bash scripts/build-arm.sh >/dev/null
bash scripts/build-arm.sh arm64 >/dev/null
mkdir -p "$out"
(cd "$velmora_build" && cpack -G DEB -B "$out/native" >/dev/null)
arm_build=$(arm_build_folder armhf)
(cd "$arm_build" && cpack -G DEB -B "$out/armhf" >/dev/null)
arm64_build=$(arm_build_folder arm64)
(cd "$arm64_build" && cpack -G DEB -B "$out/arm64" >/dev/null)
native_deb=$(ls "$out"/native/velmora_*.deb)
arm_deb=$(ls "$out"/armhf/velmora_*_armhf.deb)
arm64_deb=$(ls "$out"/arm64/velmora_*_arm64.deb)
cp "$native_deb" "$arm_deb" "$arm64_deb" "$out/"
native_deb=$out/$(basename "$native_deb")
arm_deb=$out/$(basename "$arm_deb")
arm64_deb=$out/$(basename "$arm64_deb")
rm -rf "$out/native" "$out/armhf" "$out/arm64"

fail() { echo "package.sh: $*" >&2; exit 1; }

# What Debian asks of a package: lintian's errors and warnings fail the stage.
# Its hardening and stripping: no info tag of them either, but
# hardening-no-fortify-functions. Fortification is built in (cmake/Hardening.cmake),
# but the one call lintian would see checked, poll() on a single pollfd,
# is proven in bounds by the compiler, which then calls plain poll; lintian
# counts checked calls and finds none.
for deb in "$native_deb" "$arm_deb" "$arm64_deb"; do
  report=$(lintian --fail-on error,warning --display-info "$deb" 2>/dev/null) \
    || { echo "$report" >&2; fail "lintian rejects $(basename "$deb")"; }
  unhardened=$(grep -E '^I: [^ ]+ (hardening-|binary-has-unneeded-section)' <<<"$report" \
    | grep -v ' hardening-no-fortify-functions ' || true)
  [ -z "$unhardened" ] || fail "lintian finds $(basename "$deb") unhardened or unstripped:"$'\n'"$unhardened"
  contents=$(dpkg-deb -c "$deb")
  for file in usr/share/man/man6/velmora.6.gz usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz; do
    grep -q " \./$file\$" <<<"$contents" || fail "$(basename "$deb") has no /$file"
  done
done

scratch=$(mktemp -d)
remove_on_exit "$scratch"

# What dpkg checks before the program ever runs: the C library. The Depends
# come from dpkg-shlibdeps (cmake/Packaging.cmake); this reads the program
# itself. libc_floor_fault prints what is wrong with a package, nothing
# when nothing is.
libc_floor_fault() {  # package
  local needed floor
  needed=$(deb_glibc_needed "$1")
  floor=$(deb_libc6_floor "$1")
  if [ -z "$needed" ]; then
    echo "no GLIBC_ symbol version found in its program"
  elif [ -z "$floor" ] || dpkg --compare-versions "$floor" lt "$needed"; then
    echo "its program needs GLIBC_$needed, but its Depends accept an older libc6: $(dpkg-deb -f "$1" Depends)"
  fi
}
# The check itself, on the desktop's package with Depends that let an older
# C library in: each must be refused.
fixture=$scratch/weak-depends
dpkg-deb -R "$native_deb" "$fixture"
while IFS= read -r depends; do
  sed -i "s/^Depends: .*/Depends: $depends/" "$fixture/DEBIAN/control"
  dpkg-deb -b "$fixture" "$scratch/weak.deb" >/dev/null
  [ -n "$(libc_floor_fault "$scratch/weak.deb")" ] || fail "the C library check accepts Depends: $depends"
done <<'CASES'
libc6 (>= 2.17), libsdl1.2debian (>= 1.2.15)
libc6, libsdl1.2debian (>= 1.2.15)
libc6 (>= 2.99) | libc6.1, libsdl1.2debian (>= 1.2.15)
libsdl1.2debian (>= 1.2.15)
CASES
rm -rf "$fixture" "$scratch/weak.deb"
for deb in "$native_deb" "$arm_deb" "$arm64_deb"; do
  fault=$(libc_floor_fault "$deb")
  [ -z "$fault" ] || fail "$(basename "$deb"): $fault"
  echo "package.sh: $(basename "$deb") needs GLIBC_$(deb_glibc_needed "$deb"); Depends: $(dpkg-deb -f "$deb" Depends)"
done

# The same commit built again from nothing, in other folders: the same
# packages. Without tests each build is a few seconds.
rebuild_and_compare() {  # package, folder, extra cmake arguments
  local deb=$1 folder=$2; shift 2
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF "$@" >/dev/null
  cmake --build "$folder" -j"$velmora_jobs" >/dev/null
  (cd "$folder" && cpack -G DEB -B "$root/$folder/packages" >/dev/null)
  cmp "$deb" "$folder/packages/$(basename "$deb")" \
    || fail "two builds of one commit made different packages: $deb and $folder/packages/"
  echo "package.sh: a second build in $folder/ made the same $(basename "$deb")"
}
rm -rf build-repro
rebuild_and_compare "$native_deb" build-repro/native
rebuild_and_compare "$arm_deb" build-repro/armhf -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabihf.cmake" \
  -DVELMORA_ARM_SYSROOT="$root/$arm_build/sysroot"
rebuild_and_compare "$arm64_deb" build-repro/arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/arm-linux-gnueabihf.cmake" \
  -DVELMORA_ARM_TRIPLET="$(arm_triplet arm64)" -DVELMORA_ARM_SYSROOT="$root/$arm64_build/sysroot"

# The handheld's packages: an ARM program of their kind in the right place.
check_arm_package() {  # package architecture file(1)'s words for its program
  local deb=$1 architecture=$2 kind=$3
  # The listing whole first: grep -q stops reading at its match, and the
  # writer's broken pipe would fail the check under pipefail.
  local contents
  contents=$(dpkg-deb -c "$deb")
  grep -q ' \./usr/bin/velmora$' <<<"$contents" || fail "$deb has no /usr/bin/velmora"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] || fail "$deb is not $architecture"
  rm -rf "$scratch/$architecture"
  dpkg-deb -x "$deb" "$scratch/$architecture"
  file -b "$scratch/$architecture/usr/bin/velmora" | grep -q "$kind" \
    || fail "$deb: /usr/bin/velmora is $(file -b "$scratch/$architecture/usr/bin/velmora")"
}
check_arm_package "$arm_deb" armhf 'ELF 32-bit LSB .*ARM'
check_arm_package "$arm64_deb" arm64 'ELF 64-bit LSB .*ARM aarch64'

# The desktop's package: install, start, remove.
if [ "$(id -u)" -ne 0 ]; then
  echo "package.sh: not root, install check skipped"
elif dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed'; then
  echo "package.sh: velmora is installed already, install check skipped"
else
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "$native_deb" >/dev/null
  installed=yes
  on_exit '[ -z "$installed" ] || dpkg -r velmora >/dev/null'
  [ -x /usr/bin/velmora ] || fail "installed package has no /usr/bin/velmora"
  answer=$(cd "$scratch" && SDL_VIDEODRIVER=dummy /usr/bin/velmora missing.ch8 2>&1 || true)
  [ "$answer" = "bad file"$'\n'"missing.ch8: No such file or directory" ] \
    || fail "installed velmora answered '$answer' to a missing ROM"
  usage=$(/usr/bin/velmora --help) || fail "installed velmora --help did not exit with 0"
  grep -q '^Usage: velmora' <<<"$usage" || fail "installed velmora --help printed no usage: $usage"
  version=$(/usr/bin/velmora --version) || fail "installed velmora --version did not exit with 0"
  [ "$version" = "velmora $(dpkg-deb -f "$native_deb" Version)" ] \
    || fail "installed velmora --version said '$version', the package is $(dpkg-deb -f "$native_deb" Version)"
  for rom in demo.ch8 demo; do
    [ ! -e "roms/$rom" ] || [ -e "/usr/share/velmora/$rom" ] || fail "/usr/share/velmora/$rom was not installed"
  done
  dpkg -r velmora >/dev/null
  installed=
  ! dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q 'install ok installed' || fail "velmora was not removed"
  echo "package.sh: $(basename "$native_deb") installs, answers --help and --version, starts and is removed"
fi
echo "package.sh: $(basename "$arm_deb") and $(basename "$arm64_deb") hold ARM programs"
ls -l "$native_deb" "$arm_deb" "$arm64_deb"
