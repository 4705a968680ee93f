#!/usr/bin/env bash
# The self-contained bundles, for the handheld images that have no Debian
# packages, and the port made of them in PortMaster's layout:
#
#   bundle.sh [--test] [ARCH...]    ARCH: aarch64, armhf, x86_64 (all three by default)
#
#   build/bundles/velmora-ARCH/      a bundle, and beside it velmora-VERSION-ARCH.tar.gz:
#       velmora                the launcher: velmora ROM
#       bin/velmora            the program
#       libs/libSDL-1.2.so.0   sdl12-compat, which loads the system's SDL 2
#       demo.ch8, demo         the demo ROM and its key mapping file
#       licenses/              Velmora's and sdl12-compat's
#   build/port/velmora/        the port: handheld/port/'s files and the two ARM bundles, and
#   build/port/velmora.zip     the same as PortMaster installs it, made when
#                              both ARM bundles are made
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
# program is configured there with the cache variables the presets hold,
# and linked with libstdc++ and libgcc inside it, as an image has neither.
# scripts/bundle_floor.py then holds every ELF file to glibc 2.30. --test
# also runs each bundle's unit tests (qemu's user mode for the ARM ones),
# shows the floor check refusing the desktop build's program, and starts the
# x86-64 bundle's launcher on the demo under Xvfb in the root.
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

# Debian's architecture, the GNU triplet and CMake's processor of each bundle.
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
# with Debian's hardening flags for the architecture, then the bundle.
build_steps='
arch=$1 triplet=$2 processor=$3 bundle=$4 tests=$5
# The date of the release, not of the build, for what sdl12-compat builds in.
export SOURCE_DATE_EPOCH=$6
work=/out/work-$arch
rm -rf "$work" "/out/$bundle"
mkdir -p "$work"
eval "$(DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
LDFLAGS="$LDFLAGS -static-libstdc++ -static-libgcc"
export CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
cross="-DCMAKE_C_COMPILER=$triplet-gcc -DCMAKE_CXX_COMPILER=$triplet-g++ -DPKG_CONFIG_EXECUTABLE=/usr/bin/$triplet-pkg-config"
# Built as for another system, x86-64 too: the tests built are the unit
# tests alone, as in the ARM builds; those that start the program in a
# display server are the native build'"'"'s (its harness needs a newer glibc).
cross="$cross -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=$processor"
[ "$arch" = amd64 ] || cross="$cross -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-$processor-static"
cmake -S /usr/src/sdl12-compat/source -B "$work/sdl12-compat" -DCMAKE_BUILD_TYPE=Release -DSDL12TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" -DCMAKE_INSTALL_LIBDIR=lib $cross >"$work/sdl12-compat.log" 2>&1
cmake --build "$work/sdl12-compat" -j"$VELMORA_JOBS" >>"$work/sdl12-compat.log"
cmake --install "$work/sdl12-compat" >>"$work/sdl12-compat.log"
ln -s sdl12_compat.pc "$work/prefix/lib/pkgconfig/sdl.pc"
export PKG_CONFIG_PATH=$work/prefix/lib/pkgconfig
# Before glibc 2.34 the POSIX timers are librt'"'"'s, not libc'"'"'s.
cmake -S /src -B "$work/velmora" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=$tests -DCMAKE_CXX_STANDARD_LIBRARIES=-lrt $cross >"$work/velmora.log" 2>&1
cmake --build "$work/velmora" -j"$VELMORA_JOBS" >>"$work/velmora.log"
if [ "$tests" = ON ]; then
  (cd "$work/velmora" && LD_LIBRARY_PATH=$work/prefix/lib SDL_VIDEODRIVER=dummy \
     ctest --output-on-failure --no-tests=error -j"$VELMORA_JOBS" -L "^unit\$") > "$work/tests.log" 2>&1 \
    || { tail -n 40 "$work/tests.log"; exit 1; }
  echo "unit tests of the $bundle program: $(grep "tests passed" "$work/tests.log")"
fi
b=/out/$bundle
mkdir -p "$b/bin" "$b/libs" "$b/licenses"
install -m 755 "$work/velmora/velmora" "$b/bin/velmora"
$triplet-strip --strip-unneeded "$b/bin/velmora"
install -m 644 "$work/prefix/lib/libSDL-1.2.so.0" "$b/libs/libSDL-1.2.so.0"
$triplet-strip --strip-unneeded "$b/libs/libSDL-1.2.so.0"
install -m 755 /src/handheld/port/velmora "$b/velmora"
install -m 644 /src/roms/demo.ch8 /src/roms/demo "$b/"
cp /src/LICENSE "$b/licenses/velmora"
cp /usr/src/sdl12-compat/source/LICENSE.txt "$b/licenses/sdl12-compat"
'

for architecture in "${architectures[@]}"; do
  start=$(date +%s)
  arch=$(debian_architecture "$architecture")
  triplet=x86_64-linux-gnu processor=x86_64
  [ "$arch" = amd64 ] || { triplet=$(arm_triplet "$arch"); processor=arm; }
  [ "$arch" != arm64 ] || processor=aarch64
  # The folder's name has no dot: the key mapping file is the ROM's path up
  # to its first dot, so a dotted folder would hide the demo's from it.
  bundle=velmora-$architecture
  tests=OFF
  [ "$run_tests_too" = no ] || tests=ON
  in_bundle_root "$build_steps" "$arch" "$triplet" "$processor" "$bundle" "$tests" "$release_date" \
    || fail "the $architecture bundle could not be built (logs: $out/work-$arch/)"
  # The same bytes from the same source: the files in order, of root, of
  # the release's date, and gzip without a time of its own.
  archive=$out/velmora-$version-$architecture.tar.gz
  tar -C "$out" --owner=0 --group=0 --numeric-owner --sort=name --mtime="@$release_date" -cf - "$bundle" \
    | gzip -n9 > "$archive"
  echo "$name: $archive, $(du -sk "$out/$bundle" | cut -f1) KiB unpacked, $(($(stat -c %s "$archive") / 1024)) KiB packed ($(($(date +%s) - start)) s)"
done
python3 scripts/bundle_floor.py "${architectures[@]/#/$out/velmora-}"
# The x86-64 bundle as a user starts it: its launcher on the demo, under
# Xvfb in the root, which has SDL 2 and no SDL 1.2 of its own; SIGTERM ends
# it with 143, and nothing is on standard error.
draw_steps='
b=/out/velmora-x86_64
! ls /usr/lib/x86_64-linux-gnu/libSDL-1.2.so* >/dev/null 2>&1 || { echo "the root has an SDL 1.2 of its own"; exit 1; }
xvfb-run -a -s "-screen 0 640x480x24 -br" sh -c "
  \"$b/velmora\" \"$b/demo.ch8\" 2>/tmp/stderr & program=\$!
  sleep 3
  python3 /src/scripts/x_window_lit.py || exit 1
  kill -TERM \$program
  wait \$program
  status=\$?
  [ \$status = 143 ] || { echo \"status \$status, not 143\"; exit 1; }
  [ ! -s /tmp/stderr ] || { echo standard error:; cat /tmp/stderr; exit 1; }"
'
if [ "$run_tests_too" = yes ] && [[ " ${architectures[*]} " == *" x86_64 "* ]]; then
  picture=$(in_bundle_root "$draw_steps" "$version" 2>&1) \
    || fail "the x86-64 bundle's launcher does not draw the demo under Xvfb in the Debian 11 root: $picture"
  echo "$name: the x86-64 bundle's launcher draws the demo under Xvfb on Debian 11's SDL 2 ($picture), and SIGTERM ends it with 143"
fi
# The check itself refuses what it is there to refuse: the desktop build's
# program, which needs Debian 12's glibc (2.34) and its libstdc++.
if [ "$run_tests_too" = yes ] && [ -x "$velmora_build/velmora" ]; then
  refused=$(mktemp -d)
  remove_on_exit "$refused"
  cp "$velmora_build/velmora" "$refused/"
  verdict=$(python3 scripts/bundle_floor.py "$refused" 2>&1) && fail "the floor check passes the desktop build's program"
  grep -q 'above GLIBC_2.30' <<<"$verdict" && grep -q 'needs libstdc++.so.6, which is neither' <<<"$verdict" \
    || fail "the floor check refuses the desktop build's program, but not for its glibc and libstdc++: $verdict"
  echo "$name: the floor check refuses the desktop build's program ($(grep -c '^bundle_floor.py:' <<<"$verdict") faults)"
fi

# The port, from the two ARM bundles: build/port/velmora/ as the port's
# folder (handheld/port/'s files, the screenshot of the emulated handheld's
# KMS/DRM panel, the licences, and velmora/, the directory it lives in on
# the card), and velmora.zip, what PortMaster unpacks into the card's ports
# folder: Velmora.sh and velmora/ with port.json and the licences inside.
case " ${architectures[*]} " in *" aarch64 "*) ;; *) exit 0 ;; esac
case " ${architectures[*]} " in *" armhf "*) ;; *) exit 0 ;; esac
port=$PWD/$velmora_build/port
rm -rf "$port"
folder=$port/velmora
mkdir -p "$folder/velmora" "$folder/licenses"
install -m 644 handheld/port/port.json handheld/port/README.md "$folder/"
install -m 755 handheld/port/Velmora.sh "$folder/"
cp docs/handheld-kmsdrm.png "$folder/screenshot.png"
cp "$out/velmora-aarch64/licenses/"* "$folder/licenses/"
install -m 644 roms/demo.ch8 roms/demo "$folder/velmora/"
for architecture in aarch64 armhf; do
  cp -a "$out/velmora-$architecture" "$folder/velmora/$architecture"
  rm "$folder/velmora/$architecture/demo.ch8" "$folder/velmora/$architecture/demo"
done
cp -a "$folder/licenses" "$folder/port.json" "$folder/velmora/"
python3 - "$folder" "$port/velmora.zip" "$release_date" <<'PY'
import os, sys, time, zipfile
folder, archive, release_date = sys.argv[1:]
stamp = time.gmtime(int(release_date))[:6]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zipped:
    for top in ("Velmora.sh", "velmora"):
        path = os.path.join(folder, top)
        paths = [path] if os.path.isfile(path) else sorted(
            os.path.join(base, name) for base, _, names in os.walk(path) for name in names)
        for each in paths:
            # Each file with its mode and the release's date, not the build's.
            entry = zipfile.ZipInfo.from_file(each, os.path.relpath(each, folder))
            entry.date_time = stamp
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(each, "rb") as source:
                zipped.writestr(entry, source.read())
PY
echo "$name: the port in ${port#"$PWD"/}/velmora/ and velmora.zip ($(($(stat -c %s "$port/velmora.zip") / 1024)) KiB)"
