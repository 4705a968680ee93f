#!/usr/bin/env bash
# The self-contained bundles, for the handheld images that have no Debian
# packages, and the port made of them, as PortMaster's catalogue takes it:
#
#   bundle.sh [--test] [ARCH...]    ARCH: aarch64, armhf, x86_64 (all three by default)
#
#   build/bundles/velmora-ARCH/      a bundle, and beside it velmora-VERSION-ARCH.tar.gz:
#       velmora                the launcher: velmora ROM
#       bin/velmora            the program, its run path $ORIGIN/../libs
#       libs/libSDL-1.2.so.0   sdl12-compat, which loads the system's SDL 2
#       demo.ch8, demo         the demo ROM and its key mapping file
#       licenses/              Velmora's and sdl12-compat's
#   build/port/velmora/        the port as the catalogue holds it (ports/velmora/),
#                              made when all three bundles are made:
#       Velmora.sh             the launch script (handheld/port/)
#       port.json, README.md, gameinfo.xml    handheld/port/'s
#       screenshot.png         the demo on the emulated handheld's 640x480 panel
#       velmora/               the port's directory on the card:
#         velmora.ARCH         the program of each architecture, as PortMaster
#                              names it (DEVICE_ARCH), its run path $ORIGIN/libs.ARCH
#         libs.ARCH/libSDL-1.2.so.0
#         demo.ch8, demo
#         licenses/LICENSE.velmora.txt, LICENSE.sdl12-compat.txt
#   build/port/velmora.zip     what the catalogue's release tool makes of it:
#                              Velmora.sh, and velmora/ with the README as
#                              velmora.md, port.json, gameinfo.xml and the screenshot
#
# Each bundle is built in a Debian 11 (bullseye) root, the oldest release
# this archive has, so that its program needs no glibc newer than 2.31's
# symbols say; lib.sh's debian_root makes the root as it makes the other
# roots, a directory that the builds run in, with the cross compilers for
# arm64 and armhf beside the native ones, Debian 11's SDL 2 (2.0.14) of each
# architecture, GoogleTest and qemu's user mode. sdl12-compat is built
# there from Debian's source (apt-get source, unpacked in the root when it
# is made), against that SDL 2.
# Debian 11's CMake (3.18) cannot read CMakePresets.json (version 6), so the
# program and sdl12-compat are configured there with the toolchain file of
# each architecture that the ARM presets name (cmake/toolchains/; x86-64's
# is the bundles' alone).
# It links the C++ runtime (libstdc++, libgcc_s) of Debian 11's GCC 10
# dynamically, as the images have their own, and carries its library folder
# as DT_RPATH (VELMORA_LIBRARY_FOLDER): the bundle's program and the
# port's are the same build, linked once for each folder.
# scripts/release/bundle_floor.py then holds every ELF file to glibc 2.30 and GCC 9's
# libstdc++, and each program to its run path, and scripts/release/port_rules.py the
# port to the catalogue's rules. --test also runs each bundle's unit tests
# (qemu's user mode for the ARM ones), shows the floor check refusing the
# desktop build's program, runs the x86-64 bundle and port from folders of
# hostile names and with hostile library paths under Xvfb in the root
# (tests/port/folders.py), and the port's launch script on this desktop
# (scripts/tests/test-port.sh).
# Needs root (the root is made in mmdebstrap's root mode and entered with
# chroot).
source "$(dirname "$0")/lib.sh"
name=$(basename "$0")
fail() { echo "$name: $*" >&2; exit 1; }
run_tests_too=no
[ "${1:-}" != --test ] || { run_tests_too=yes; shift; }
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(aarch64 armhf x86_64)
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap's root mode, chroot)"
need_packages bundle
mirror=$(debian_mirror) || fail "no Debian archive in this machine's apt sources"
version=$(velmora_version)
# The date of the release (debian/changelog), which every file of the
# bundles and the port carries, so that one source gives the same bytes.
release_date=$(dpkg-parsechangelog -STimestamp)
out=$PWD/$velmora_build/bundles
mkdir -p "$out"

# Debian's architecture of each bundle, which names its toolchain file.
debian_architecture() { case $1 in aarch64) echo arm64 ;; armhf) echo armhf ;; x86_64) echo amd64 ;; *) return 1 ;; esac; }
for architecture in "${architectures[@]}"; do
  debian_architecture "$architecture" >/dev/null || fail "no bundle for '$architecture': aarch64, armhf or x86_64"
done

# The sdl12-compat source comes from the newest release whose source files
# the archive serves; the root's apt checks them against the signed index.
compat_suite=trixie
packages=build-essential,cmake,pkg-config,dpkg-dev,python3,groff-base,qemu-user-static,xvfb,xauth,libxtst-dev
for arch in amd64 arm64 armhf; do
  suffix=:$arch
  [ "$arch" != amd64 ] || suffix=
  packages+=,libsdl2-dev$suffix,libgtest-dev$suffix
  [ "$arch" = amd64 ] || packages+=,crossbuild-essential-$arch
done
root=$(debian_root directory bullseye apt --architectures=amd64,arm64,armhf --include="$packages" \
  --setup-hook="echo 'deb-src $mirror $compat_suite main' > \"\$1/etc/apt/sources.list.d/$compat_suite-source.list\"" \
  --customize-hook="chroot \"\$1\" sh -c 'mkdir -p /usr/src/sdl12-compat && cd /usr/src/sdl12-compat && apt-get source -q --download-only sdl12-compat/$compat_suite && dpkg-source -x *.dsc source'") \
  || fail "no Debian 11 root"

# in_bundle_root COMMAND ARGUMENT...: runs the shell command line COMMAND
# in the root (lib.sh's run_in_root), with a /tmp of its own, this source
# read-only at /src and build/bundles at /out: builds write only there.
in_bundle_root() {
  run_in_root "$root" --tmpfs /tmp --bind "$PWD:/src:ro" --bind "$out:/out" -- "set -e; $1" "${@:2}"
}

# The build, in the root: sdl12-compat, then the program against it, both
# with Debian's hardening flags for the architecture, then the bundle, then
# the port's program and library folder in work-ARCH/port/.
# shellcheck disable=SC2016 # the root's shell expands it
build_steps='
arch=$1 toolchain=$2 name=$3 tests=$4
# The date of the release, not of the build, for what sdl12-compat builds in.
export SOURCE_DATE_EPOCH=$5
work=/out/work-$arch
bundle=/out/velmora-$name
rm -rf "$work" "$bundle"
mkdir -p "$work"
eval "$(DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
# Built as for another system, x86-64 too (its toolchain file says why).
cross=-DCMAKE_TOOLCHAIN_FILE=/src/$toolchain
cmake -S /usr/src/sdl12-compat/source -B "$work/sdl12-compat" -DCMAKE_BUILD_TYPE=Release -DSDL12TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" -DCMAKE_INSTALL_LIBDIR=lib $cross >"$work/sdl12-compat.log" 2>&1
cmake --build "$work/sdl12-compat" -j"$VELMORA_JOBS" >>"$work/sdl12-compat.log"
cmake --install "$work/sdl12-compat" >>"$work/sdl12-compat.log"
ln -s sdl12_compat.pc "$work/prefix/lib/pkgconfig/sdl.pc"
export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
# program FOLDER: configures the program with that library folder and builds
# it; a second call links the program alone again. Before glibc 2.34 the
# POSIX timers are librt'"'"'s, not libc'"'"'s.
program() {
  cmake -S /src -B "$work/velmora" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=$tests -DCMAKE_CXX_STANDARD_LIBRARIES=-lrt \
    -DVELMORA_LIBRARY_FOLDER="$1" $cross >>"$work/velmora.log" 2>&1
  cmake --build "$work/velmora" -j"$VELMORA_JOBS" >>"$work/velmora.log"
}
program ../libs
if [ "$tests" = ON ]; then
  (cd "$work/velmora" && LD_LIBRARY_PATH=$work/prefix/lib SDL_VIDEODRIVER=dummy \
     ctest --output-on-failure --no-tests=error -j"$VELMORA_JOBS" -L "^unit\$") > "$work/tests.log" 2>&1 \
    || { tail -n 40 "$work/tests.log"; exit 1; }
  echo "unit tests of the $name program: $(grep "tests passed" "$work/tests.log")"
fi
# install_stripped MODE FILE DESTINATION, with the architecture'"'"'s strip, which
# CMake found beside the toolchain'"'"'s compilers.
strip=$(sed -n "s/^CMAKE_STRIP:FILEPATH=//p" "$work/velmora/CMakeCache.txt")
[ -n "$strip" ] || { echo "no CMAKE_STRIP in $work/velmora/CMakeCache.txt"; exit 1; }
install_stripped() { install -m "$1" "$2" "$3" && "$strip" --strip-unneeded "$3"; }
mkdir -p "$bundle/bin" "$bundle/libs" "$bundle/licenses"
install_stripped 755 "$work/velmora/velmora" "$bundle/bin/velmora"
install_stripped 644 "$work/prefix/lib/libSDL-1.2.so.0" "$bundle/libs/libSDL-1.2.so.0"
install -m 755 /src/handheld/port/velmora "$bundle/velmora"
install -m 644 /src/roms/demo.ch8 /src/roms/demo "$bundle/"
cp /src/LICENSE "$bundle/licenses/velmora"
cp /usr/src/sdl12-compat/source/LICENSE.txt "$bundle/licenses/sdl12-compat"
# The port keeps each architecture'"'"'s program and library folder side by side.
program "libs.$name"
mkdir -p "$work/port/libs.$name"
install_stripped 755 "$work/velmora/velmora" "$work/port/velmora.$name"
cp "$bundle/libs/libSDL-1.2.so.0" "$work/port/libs.$name/"
'

for architecture in "${architectures[@]}"; do
  start=$(date +%s)
  arch=$(debian_architecture "$architecture")
  toolchain=$(toolchain_file "$arch") || fail "no toolchain file for the $architecture bundle"
  tests=OFF
  [ "$run_tests_too" = no ] || tests=ON
  in_bundle_root "$build_steps" "$arch" "$toolchain" "$architecture" "$tests" "$release_date" \
    || fail "the $architecture bundle could not be built (logs: $out/work-$arch/)"
  # The folder's name has no dot: the key mapping file is the ROM's path up
  # to its first dot, so a dotted folder would hide the demo's from it.
  bundle=velmora-$architecture
  # The same bytes from the same source: the files in order, of root, of
  # the release's date, and gzip without a time of its own.
  archive=$out/velmora-$version-$architecture.tar.gz
  tar -C "$out" --owner=0 --group=0 --numeric-owner --sort=name --mtime="@$release_date" -cf - "$bundle" \
    | gzip -n9 > "$archive"
  echo "$name: $archive, $(du -sk "$out/$bundle" | cut -f1) KiB unpacked, $(($(stat -c %s "$archive") / 1024)) KiB packed ($(($(date +%s) - start)) s)"
done
# The port, of all three: build/port/velmora/ as a pull request adds it to
# the catalogue under ports/velmora/, and velmora.zip, what the catalogue's
# release tool makes of that folder and harbourmaster unpacks into the
# card's ports folder. The tool writes the README (as velmora.md),
# port.json, gameinfo.xml and the screenshot into the port's directory.
port=$PWD/$velmora_build/port
port_made=no
made() { [[ " ${architectures[*]} " == *" $1 "* ]]; }
if made aarch64 && made armhf && made x86_64; then
  rm -rf "$port"
  folder=$port/velmora
  mkdir -p "$folder/velmora/licenses"
  install -m 644 handheld/port/Velmora.sh handheld/port/port.json handheld/port/README.md handheld/port/gameinfo.xml "$folder/"
  install -m 644 docs/handheld-kmsdrm.png "$folder/screenshot.png"
  for architecture in aarch64 armhf x86_64; do
    cp -a "$out/work-$(debian_architecture "$architecture")/port/." "$folder/velmora/"
  done
  install -m 644 roms/demo.ch8 roms/demo "$folder/velmora/"
  install -m 644 LICENSE "$folder/velmora/licenses/LICENSE.velmora.txt"
  install -m 644 "$out/velmora-aarch64/licenses/sdl12-compat" "$folder/velmora/licenses/LICENSE.sdl12-compat.txt"
  python3 scripts/release/port_zip.py "$folder" "$port/velmora.zip" "$release_date"
  python3 scripts/release/port_rules.py "$folder" "$port/velmora.zip"
  port_made=yes
  echo "$name: the port in ${port#"$PWD"/}/velmora/ ($(du -sk "$folder" | cut -f1) KiB) and velmora.zip ($(($(stat -c %s "$port/velmora.zip") / 1024)) KiB)"
fi

floor=("${architectures[@]/#/$out/velmora-}")
[ "$port_made" = no ] || floor+=("$port/velmora/velmora")
python3 scripts/release/bundle_floor.py "${floor[@]}"
# The x86-64 bundle and the port's program in folders whose names the
# loader or a shell could misread, and with hostile library paths, under
# Xvfb in the root, which has SDL 2 and no SDL 1.2 of its own: each loads
# its own sdl12-compat, shows the demo and ends on SIGTERM with 143
# (tests/port/folders.py, with the window's reader built in the root).
folder_steps='
source /src/scripts/lib.sh
start_xvfb
build_window_picture /tmp/window-picture
python3 /src/tests/port/folders.py /out/velmora-x86_64 /port/velmora/velmora /tmp/window-picture
'
if [ "$run_tests_too" = yes ] && [ "$port_made" = yes ]; then
  # shellcheck disable=SC2016 # the root's bash expands it
  cases=$(run_in_root "$root" --tmpfs /tmp --bind "$PWD:/src:ro" --bind "$out:/out:ro" --bind "$port:/port:ro" \
            -- 'exec bash -c "$1"' "$folder_steps" 2>&1) \
    || fail "the x86-64 bundle or port does not run on its own SDL 1.2 in every folder: $cases"
  echo "$cases"
  echo "$name: the x86-64 bundle and port load their own SDL 1.2 under Xvfb on Debian 11's SDL 2, whatever their folder's name and LD_LIBRARY_PATH"
  # The port's launch script on this desktop, as a device starts it.
  bash scripts/tests/test-port.sh || fail "the port's launch script fails on this desktop (scripts/tests/test-port.sh)"
fi
# The check itself refuses what it is there to refuse: the desktop build's
# program, which needs Debian 12's glibc (2.34) and an SDL 1.2 from outside,
# with no run path; held to a C++ floor just below what it needs (built by
# GCC 12, it needs GLIBCXX_3.4.21 and CXXABI_1.3.9, as the bundles' do), it
# is refused for that too.
if [ "$run_tests_too" = yes ] && [ -x "$velmora_build/velmora" ]; then
  refused=$(mktemp -d)
  remove_on_exit "$refused"
  cp "$velmora_build/velmora" "$refused/"
  verdict=$(python3 scripts/release/bundle_floor.py --glibcxx 3.4.20 --cxxabi 1.3.8 "$refused" 2>&1) \
    && fail "the floor check passes the desktop build's program"
  for fault in 'above GLIBC_2.30' 'above GLIBCXX_3.4.20' 'above CXXABI_1.3.8' 'needs libSDL-1.2.so.0, which is neither' \
               'has no DT_RPATH'; do
    grep -qF "$fault" <<<"$verdict" || fail "the floor check refuses the desktop build's program, but not as '$fault': $verdict"
  done
  echo "$name: the floor check refuses the desktop build's program ($(grep -c '^bundle_floor.py:' <<<"$verdict") faults)"
fi
