# shellcheck shell=bash
# The emulated handheld, as shell functions: a Debian root with SDL 1.2, a
# Debian kernel with the few modules it needs, and the board's device tree,
# cached under build/handheld/; an initramfs made of that root plus per-run
# layers; and a QEMU session driven over its serial port.
#
#   source scripts/lib.sh; source handheld/guest.sh
#   handheld_prepare DEB              # the cached base for that package (built when missing)
#   handheld_stage STAGING            # the guest's init and board files into a directory
#   handheld_cross_cc OUT SOURCE.c    # a static program for the guest's architecture
#   handheld_layer STAGING LAYER      # a cpio of the directory STAGING
#   handheld_initrd OUT LAYER...      # the base's root followed by layers
#   handheld_session OPTIONS...       # boots and talks to the guest (handheld/session.py)
#   handheld_deb_pattern              # the package the guest installs: velmora_*_ARCH.deb
#
# VELMORA_HANDHELD_SYSTEM picks the guest's system:
#   bookworm-armhf  (default) Debian 12, 32-bit ARM: classic SDL 1.2 drawing
#                   on the framebuffer console (fbcon)
#   trixie-arm64    Debian 13, 64-bit ARM: sdl12-compat on SDL 2, which draws
#                   through KMS/DRM (kmsdrm) with mesa's EGL and GLES, and
#                   udevd running, as on current handheld images
#   trixie-armhf    the same system for 32-bit ARM, which current images run
#                   too (not part of scripts/test.sh: a second boot of the
#                   same stack for the other ABI)
#   bullseye-arm64  Debian 11, 64-bit ARM, standing in for an image without
#                   Debian's packages: SDL 2 (2.0.14) through KMS/DRM and
#                   udevd, no SDL 1.2; always with VELMORA_HANDHELD_PORT=yes
#   bullseye-armhf  the same for 32-bit ARM, where the port runs its armhf bundle
# VELMORA_HANDHELD_PORT=yes gives the guest the port (scripts/bundle.sh) in
# /roms/ports/ instead of the package, with SDL 2 and bash and no SDL 1.2
# (a base of its own); the checks start its launch script.
# VELMORA_HANDHELD_MACHINE picks the emulated board:
#   vexpress  (bookworm-armhf's default) -M vexpress-a9: the PL111 CLCD at
#             320x240, 16 bpp, the handheld's own depth, through a panel
#             added to the board's device tree
#   virt      -M virt with virtio-gpu (32 bpp); the only board of Debian
#             13, whose armhf kernel has no driver for the vexpress CLCD
# VELMORA_HANDHELD_PANEL is virt's display mode, 320x240 by default: the
# program's own, which classic SDL on fbcon needs (it does not scale), while
# SDL 2 scales the picture to a bigger one. As a handheld's panel, the
# display lists that mode alone (handheld/panel_edid.py).
# VELMORA_HANDHELD_PERF=yes adds Linux's perf to the root (a base of its own),
# for the benchmark's profiles.
#
# The root is made without running a single ARM program on the build
# machine, so nothing is registered with binfmt_misc: mmdebstrap only
# downloads and unpacks the packages (--variant=extract), and the steps a
# package's scripts would take on a device are done here instead: dpkg's
# database of what is installed (so that dpkg -i in the guest checks the
# package's dependencies as on a device), the users and groups, the module
# index (depmod -b).
#
# The guest's PID 1 is handheld/init: it mounts the kernel's file
# systems, loads the modules named in /handheld/modules, starts udevd where
# the system has it, waits for the display device named in
# /handheld/display, installs every package in /handheld/debs with dpkg -i,
# sources /handheld/checks and powers off. A layer supplies those files
# (handheld_stage the init and the board's files; the caller the packages and
# the checks).
#
# The base is keyed by its inputs: the code here that builds it, the panel,
# the machine's apt sources and the system's package lists (refreshed each
# run, which is cheap when nothing changed). Nothing built from the commit
# is cached. The packages come from the machine's own archive, with the
# system's suite in place of the machine's own (trixie on a Debian 12
# machine, bookworm on a Debian 13 one).

declare -F on_exit >/dev/null || { echo "handheld/guest.sh: source scripts/lib.sh first" >&2; return 1; }
handheld_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
handheld_system=${VELMORA_HANDHELD_SYSTEM:-bookworm-armhf}
handheld_suite=${handheld_system%-*}
handheld_architecture=${handheld_system#*-}

# Each system: its packages (their dependencies come along), kernel package,
# modules (with theirs, modprobe --show-depends) and boards. dpkg and
# libc-bin's ldconfig are there for dpkg -i; busybox gives the shell and the
# tools, kmod modprobe. What the program needs comes from the package's own
# Depends (handheld_prepare); named here is only what SDL loads at run time
# and no package depends on. handheld_environment is what the system sets
# for the programs the checks start, VARIABLE=VALUE a line (nothing for most).
handheld_environment=
case "$handheld_system" in
  bookworm-armhf)
    handheld_packages=busybox,kmod,dpkg,libc-bin
    handheld_kernel_package=linux-image-armmp
    handheld_machine=${VELMORA_HANDHELD_MACHINE:-vexpress}
    handheld_boards="vexpress virt" ;;
  trixie-arm64|trixie-armhf)
    # SDL 2 reads the keyboard and the joystick from evdev devices, which
    # udevd marks (ID_INPUT_JOYSTICK, ID_INPUT_KEY); kmsdrm draws with GBM
    # (which SDL 2 depends on), and with EGL and GLES, which it loads at run
    # time: mesa's software renderer gives them where no GPU is.
    handheld_packages='base-files,busybox,kmod,dpkg,libc-bin,udev,libudev1'
    handheld_packages+=',libegl1,libegl-mesa0,libgles2,libgl1-mesa-dri'
    handheld_kernel_package=linux-image-arm64
    [ "$handheld_architecture" = armhf ] && handheld_kernel_package=linux-image-armmp
    handheld_machine=${VELMORA_HANDHELD_MACHINE:-virt}
    handheld_boards="virt" ;;
  bullseye-arm64|bullseye-armhf)
    # SDL 2.0.14's kmsdrm crashes where libGL.so.1 is missing.
    handheld_packages='base-files,busybox,kmod,libc-bin,udev,libudev1'
    handheld_packages+=',libegl1,libegl-mesa0,libgles2,libgl1-mesa-dri,libgl1'
    # SDL 2.0.14 has two KMS/DRM drivers. The atomic one, its default, asks
    # for a primary plane of ARGB8888, which a device's display controller
    # takes but virtio-gpu's does not (it has XRGB8888 alone: the kernel
    # refuses every frame, "invalid pixel format AR24", and the console's
    # picture stays). The same SDL's other driver draws in XRGB8888, so
    # this image names it, as an image names the driver that suits its
    # display.
    handheld_environment=SDL_VIDEODRIVER=KMSDRM_LEGACY
    handheld_kernel_package=linux-image-arm64
    [ "$handheld_architecture" = armhf ] && handheld_kernel_package=linux-image-armmp
    handheld_machine=${VELMORA_HANDHELD_MACHINE:-virt}
    handheld_boards="virt" ;;
  *) echo "handheld: VELMORA_HANDHELD_SYSTEM is '$handheld_system', not bookworm-armhf, trixie-arm64, trixie-armhf, bullseye-arm64 or bullseye-armhf" >&2; return 1 ;;
esac
case " $handheld_boards " in
  *" $handheld_machine "*) ;;
  *) echo "handheld: VELMORA_HANDHELD_MACHINE is '$handheld_machine'; $handheld_system runs on: $handheld_boards" >&2; return 1 ;;
esac
handheld_modules_vexpress=(uinput joydev)
handheld_modules_virt=(uinput joydev virtio_mmio virtio_gpu)
# SDL 2 on KMS/DRM, which reads the input from evdev; classic SDL on the framebuffer console.
handheld_kmsdrm=no
[ "$handheld_suite" != bookworm ] && handheld_kmsdrm=yes
[ "$handheld_kmsdrm" = yes ] && handheld_modules_virt+=(evdev)
# The guest's own C programs are single files, built here as static
# programs with the C compiler of the architecture's toolchain file, the
# one the ARM presets build with (scripts/lib.sh's toolchain_setting).
handheld_cc=$(toolchain_setting "$handheld_architecture" CMAKE_C_COMPILER) || return 1
handheld_qemu='qemu-system-arm'
[ "$handheld_architecture" = arm64 ] && handheld_qemu='qemu-system-aarch64'
# shellcheck disable=SC2154 # scripts/lib.sh's, which is sourced first
handheld_cache=$handheld_root/$velmora_build/handheld/$handheld_system
# The port's launch script is bash's; its program brings its own SDL 1.2 and
# loads the system's SDL 2.
handheld_port=${VELMORA_HANDHELD_PORT:-no}
[ "$handheld_suite" != bullseye ] || handheld_port=yes
if [ "$handheld_port" = yes ]; then
  [ "$handheld_kmsdrm" = yes ] || { echo "handheld: the port needs SDL 2, which $handheld_system does not have" >&2; return 1; }
  handheld_packages+=,bash,libsdl2-2.0-0
  handheld_cache+=-port
fi
# The guest's memory: the initramfs is unpacked into it.
handheld_memory=1024
# VELMORA_HANDHELD_PERF=yes adds Linux's perf to the root, for profiling in
# the guest (handheld/bench/guest-bench's profile runs): a base of its own,
# bigger by perf and the perl and python libraries it links; Debian 13's
# needs a guest with twice the memory (vexpress-a9 has no more than 1 GB,
# which Debian 12's smaller root still fits in).
if [ "${VELMORA_HANDHELD_PERF:-no}" = yes ]; then
  handheld_packages+=,linux-perf
  handheld_cache+=-perf
  [ "$handheld_suite" = bookworm ] || handheld_memory=2048
fi
handheld_panel=${VELMORA_HANDHELD_PANEL:-320x240}
[[ "$handheld_panel" =~ ^[0-9]+x[0-9]+$ ]] || { echo "handheld: VELMORA_HANDHELD_PANEL is '$handheld_panel', not WIDTHxHEIGHT" >&2; return 1; }
# The host's tools for building the guest, booting it and talking to it.
require_commands test "$handheld_qemu" mmdebstrap cpio depmod modprobe dtc flock "$handheld_cc" \
  readelf python3

# The machine's own Debian sources with the system's suite: every source
# whose suites are the machine's release (bookworm, bookworm-updates,
# bookworm-security) names the same releases of the system's suite instead;
# other sources are left out. Written as one .sources file to stdout.
# Debian 11 is the release alone, as in the bundles' build root
# (debian_root): the same glibc, and this archive does not serve all of
# bullseye-security's packages.
handheld_sources() {
  if [ "$handheld_suite" = bullseye ]; then
    debian_sources_of "$handheld_suite" release
  else
    debian_sources_of "$handheld_suite"
  fi
}

# A private apt state with the system's package lists: handheld_apt_options
# prints its options, one a line, for apt-get's argument list.
handheld_apt_options() {
  local state=$handheld_cache/apt
  printf '%s\n' -o "APT::Architecture=$handheld_architecture" -o "APT::Architectures::=$handheld_architecture" \
    -o "Dir::State=$state" -o "Dir::State::Lists=$state/lists" -o "Dir::State::status=$state/status" \
    -o "Dir::Cache=$state/cache" -o "Dir::Etc::SourceList=/dev/null" \
    -o "Dir::Etc::SourceParts=$state/sources.list.d" -o "Dir::Etc::Preferences=$state/preferences" \
    -o "Dir::Etc::PreferencesParts=$state/preferences.d" -o "APT::Sandbox::User=root" -qq
}

# Prints the cache key: a hash of the functions and lists that build the
# base, the panel, the sources and their package lists.
handheld_base_key() {
  local state=$handheld_cache/apt options
  mkdir -p "$state"/lists/partial "$state"/cache/archives/partial "$state"/preferences.d "$state"/sources.list.d
  touch "$state/status"
  handheld_sources > "$state/sources.list.d/handheld.sources"
  [ -s "$state/sources.list.d/handheld.sources" ] \
    || { echo "handheld: no Debian source of this machine's release to take $handheld_suite from" >&2; return 1; }
  mapfile -t options < <(handheld_apt_options)
  if ! timeout 300 apt-get "${options[@]}" update >/dev/null 2>&1; then
    ls "$state"/lists/*Release >/dev/null 2>&1 || { echo "handheld: cannot fetch the $handheld_suite $handheld_architecture package lists" >&2; return 1; }
    echo "handheld: package lists not refreshed (offline?): using the last ones" >&2
  fi
  {
    # What builds the base, not the rest of this file.
    declare -f handheld_prepare handheld_build_root handheld_register_packages handheld_settle_root \
      handheld_add_kernel handheld_patch_dtb handheld_sources
    echo "$handheld_system $handheld_packages $handheld_kernel_package ${handheld_modules_vexpress[*]} ${handheld_modules_virt[*]}"
    cat "$handheld_root/handheld/panel.dtsi"
    cat "$state/sources.list.d/handheld.sources" "$state"/lists/*Release
  } | sha256sum | cut -c1-16
}

# The root's packages, downloaded and unpacked by mmdebstrap without running
# anything of theirs; the downloaded packages are kept in the root's apt
# cache for handheld_register_packages.
handheld_build_root() {  # root log
  timeout 600 mmdebstrap --quiet --arch="$handheld_architecture" --variant=extract --include="$handheld_packages" \
    --skip=cleanup/apt/cache \
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
    --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
    --dpkgopt='path-exclude=/usr/lib/*/gconv/*' \
    "$handheld_suite" "$1" "$handheld_cache/apt/sources.list.d/handheld.sources" >"$2" 2>&1
}

# dpkg's database of the unpacked packages, as dpkg itself would leave it
# after installing them: each one's control fields with its status in
# /var/lib/dpkg/status and its files in /var/lib/dpkg/info/NAME.list. Then
# the downloaded packages and the package lists leave the root.
handheld_register_packages() {  # root
  local root=$1 info=$1/var/lib/dpkg/info
  mkdir -p "$info"
  : > "$root/var/lib/dpkg/status"
  : > "$root/var/lib/dpkg/available"
  local deb name
  # shellcheck disable=SC2016,SC2154 # velmora_jobs is scripts/lib.sh's; sh -c's script reads its own arguments
  for deb in "$root"/var/cache/apt/archives/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] && name=$name:$(dpkg-deb -f "$deb" Architecture)
    { dpkg-deb -f "$deb" Package | sed 's/^/Package: /'
      echo "Status: install ok installed"
      dpkg-deb -f "$deb" | grep -v '^Package:'
      echo; } >> "$root/var/lib/dpkg/status"
    echo "$deb $info/$name.list"
  done | xargs -P "$velmora_jobs" -n 2 sh -c \
    'dpkg-deb --fsys-tarfile "$0" | tar -t | sed -e "s|^\./|/|" -e "s|/$||" -e "s|^$|/.|" > "$1"'
  rm -f "$root"/var/cache/apt/archives/*.deb
  rm -rf "$root"/var/lib/apt/lists/*
}

# What the packages' scripts and the installer would have set up: the
# merged /usr where the system has it, /bin/sh, the users and groups (root,
# and the groups udev's rules give devices to).
handheld_settle_root() {  # root
  local root=$1
  [ -e "$root/bin/sh" ] || ln -s busybox "$root/bin/sh"
  mkdir -p "$root/etc" "$root/root" "$root/run" "$root/proc" "$root/sys" "$root/tmp"
  echo 'root:x:0:0:root:/root:/bin/sh' > "$root/etc/passwd"
  printf '%s\n' root:x:0: tty:x:5: disk:x:6: lp:x:7: kmem:x:15: dialout:x:20: cdrom:x:24: \
    floppy:x:25: tape:x:26: audio:x:29: video:x:44: plugdev:x:46: input:x:101: render:x:102: \
    kvm:x:103: sgx:x:104: > "$root/etc/group"
}

# The kernel of the same package lists, its modules for the boards (with
# their dependencies) and their index into the root; the kernel itself (and
# the vexpress device tree with the panel) into BASE.
handheld_add_kernel() {  # root work base
  local root=$1 work=$2 base=$3 options kernel_version module relative
  mapfile -t options < <(handheld_apt_options)
  mkdir -p "$work/kernel-debs"
  (cd "$work/kernel-debs" && apt-get "${options[@]}" download "$handheld_kernel_package" 2>/dev/null &&
    apt-get "${options[@]}" download "$(dpkg-deb -f "$handheld_kernel_package"_*.deb Depends | cut -d" " -f1)" 2>/dev/null) \
    || { echo "handheld: cannot download $handheld_kernel_package" >&2; return 1; }
  dpkg-deb -x "$(ls "$work"/kernel-debs/linux-image-[0-9]*.deb)" "$work/kernel"
  kernel_version=$(ls "$work/kernel/lib/modules" 2>/dev/null || ls "$work/kernel/usr/lib/modules")
  local kernel_modules=$work/kernel/lib/modules
  [ -d "$kernel_modules" ] || kernel_modules=$work/kernel/usr/lib/modules
  mkdir -p "$work/kernel/lib/modules"
  [ -d "$work/kernel/lib/modules/$kernel_version" ] || ln -s "$kernel_modules/$kernel_version" "$work/kernel/lib/modules/$kernel_version"
  depmod -b "$work/kernel" "$kernel_version"
  local modules_dir=lib/modules/$kernel_version
  mkdir -p "$root/$modules_dir"
  cp "$work/kernel/$modules_dir"/modules.{order,builtin,builtin.modinfo} "$root/$modules_dir/"
  for module in "${handheld_modules_vexpress[@]}" "${handheld_modules_virt[@]}"; do
    modprobe -d "$work/kernel" -S "$kernel_version" --show-depends "$module" | awk '$1 == "insmod" { print $2 }'
  done | sort -u | while read -r file; do
    relative=$modules_dir/${file#"$work/kernel/$modules_dir/"}
    mkdir -p "$root/$(dirname "$relative")"
    cp "$file" "$root/$relative"
  done
  depmod -b "$root" "$kernel_version"
  cp "$work/kernel/boot/vmlinuz-$kernel_version" "$base/vmlinuz"
  [ "$handheld_system" != bookworm-armhf ] || handheld_patch_dtb "$work/kernel" "$base/vexpress.dtb"
  echo "$kernel_version" > "$base/kernel-version"
}

# The board's device tree with a 320x240 panel on the CLCD that QEMU shows:
# the stock tree routes it to a DVI bridge, where the framebuffer driver
# finds no mode and gives up (error -2).
handheld_patch_dtb() {  # kernel-tree out.dtb
  local dtb
  dtb=$(ls "$1"/usr/lib/linux-image-*/vexpress-v2p-ca9.dtb)
  { dtc -q -I dtb -O dts "$dtb"; cat "$handheld_root/handheld/panel.dtsi"; } | dtc -q -I dts -O dtb -o "$2"
}

# The packages a .deb depends on, comma-separated: of each alternative the
# first, without its version.
handheld_depends() {  # deb
  dpkg-deb -f "$1" Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/([^)]*)//' -e 's/[[:space:]]//g' -e '/^$/d' | paste -sd,
}

# Builds the base for the package DEB (the commit's, which the guest
# installs; none for the port) into build/handheld/SYSTEM/base-KEY/ unless it is there:
#   root.cpio     the root file system (newc) with the kernel's modules and
#                 the package's dependencies
#   vmlinuz       the kernel
#   vexpress.dtb  the vexpress-a9 device tree with the panel (armhf)
# Sets handheld_base to that directory.
handheld_prepare() {  # deb
  local key work start lock depends
  if [ -n "${1:-}" ]; then
    # shellcheck disable=SC2015 # either failing means no Depends
    depends=$(handheld_depends "$1") && [ -n "$depends" ] \
      || { echo "handheld: $1 names no Depends" >&2; return 1; }
    handheld_packages+=,$depends
  fi
  mkdir -p "$handheld_cache"
  # Runs using the base share a lock until they end; building it (which
  # removes older bases) takes it alone.
  exec {lock}>"$handheld_cache/lock"
  flock -s -w 900 "$lock" || { echo "handheld: $handheld_cache/lock stayed taken" >&2; return 1; }
  key=$(handheld_base_key) || return 1
  handheld_base=$handheld_cache/base-$key
  [ -e "$handheld_base/complete" ] && return 0
  flock -u "$lock"  # two runs each waiting to turn a shared lock exclusive would wait for ever
  flock -x -w 900 "$lock" || { echo "handheld: $handheld_cache/lock stayed taken" >&2; return 1; }
  [ -e "$handheld_base/complete" ] && { flock -s "$lock"; return 0; }

  start=$(date +%s)
  echo "handheld: building the $handheld_system root and kernel (cached in ${handheld_base#"$handheld_root"/})"
  rm -rf "$handheld_cache"/base-* "$handheld_cache"/work
  work=$handheld_cache/work
  mkdir -p "$work/base"
  if ! handheld_build_root "$work/root" "$work/mmdebstrap.log"; then
    tail -n 20 "$work/mmdebstrap.log" >&2
    echo "handheld: mmdebstrap failed (log: $work/mmdebstrap.log)" >&2
    return 1
  fi
  handheld_register_packages "$work/root"
  handheld_settle_root "$work/root"
  handheld_add_kernel "$work/root" "$work" "$work/base" || return 1
  (cd "$work/root" && find . -mindepth 1 | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0) > "$work/base/root.cpio"
  touch "$work/base/complete"
  mv "$work/base" "$handheld_base"
  rm -rf "$work"
  flock -s "$lock"
  echo "handheld: root and kernel built in $(($(date +%s) - start)) s"
}

# The package of the commit for the guest's architecture, as a glob.
handheld_deb_pattern() {
  echo "velmora_*_$handheld_architecture.deb"
}

# Packs the directory STAGING as a newc cpio layer, everything owned by root.
handheld_layer() {  # staging layer
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0) > "$2"
}

# The guest's init, the modules it loads on this board, the display device
# it waits for, and the board's and system's names into the directory STAGING,
# which becomes a layer.
handheld_stage() {  # staging
  local name="handheld_modules_${handheld_machine}[@]"
  mkdir -p "$1/handheld/debs"
  install -m 755 "$handheld_root/handheld/init" "$1/init"
  printf '%s\n' "${!name}" > "$1/handheld/modules"
  echo "$handheld_machine" > "$1/handheld/machine"
  echo "$handheld_system" > "$1/handheld/system"
  echo "$handheld_panel" > "$1/handheld/panel"
  python3 "$handheld_root/handheld/panel_edid.py" "$1/handheld/firmware/edid" "$handheld_panel"
  printf '%s' "${handheld_environment:+$handheld_environment$'\n'}" > "$1/handheld/environment"
  if [ "$handheld_kmsdrm" = yes ]; then echo /dev/dri/card0; else echo /dev/fb0; fi > "$1/handheld/display"
}

# A static program for the guest, cross-built from one C file.
handheld_cross_cc() {  # out source
  mkdir -p "$(dirname "$1")"
  "$handheld_cc" -O2 -Wall -Wextra -static -o "$1" "$2"
}

# The QEMU command for the board, one word a line, for an initramfs INITRD.
# One CPU, no network (virt's default card wants a ROM file that is not
# installed), no sound. On virt, virtio_gpu binds only to a modern
# virtio-mmio transport (with a legacy one it stays silent), and the panel's
# size is the output's preferred mode; the kernel takes the output's EDID
# from the panel's file (handheld_stage), which lists that mode alone. The
# files are in the layer's /handheld/firmware, which the kernel searches
# first: a layer's /lib would replace a merged /usr's link to /usr/lib.
handheld_qemu_command() {  # initrd [extra qemu options...]
  local initrd=$1; shift
  local kernel_options="console=ttyAMA0 rdinit=/init panic=-1 loglevel=4"
  [ "$handheld_machine" = vexpress ] || kernel_options+=" firmware_class.path=/handheld/firmware drm.edid_firmware=edid/$handheld_panel.bin"
  # shellcheck disable=SC2054 # -audiodev's value has commas
  local common=(-m "$handheld_memory" -smp 1 -kernel "$handheld_base/vmlinuz" -initrd "$initrd"
    -append "$kernel_options" -display none -monitor none -nic none -audiodev none,id=silence -no-reboot)
  local gpu=(-device "virtio-gpu-device,xres=${handheld_panel%x*},yres=${handheld_panel#*x}" -global virtio-mmio.force-legacy=false)
  case "$handheld_system/$handheld_machine" in
    bookworm-armhf/vexpress) printf '%s\n' qemu-system-arm -M vexpress-a9 -dtb "$handheld_base/vexpress.dtb" "${common[@]}" \
                -global pl041.audiodev=silence "$@" ;;  # the board's sound chip, unheard
    bookworm-armhf/virt) printf '%s\n' qemu-system-arm -M virt,highmem=off -cpu cortex-a15 "${common[@]}" "${gpu[@]}" "$@" ;;
    trixie-armhf/virt|bullseye-armhf/virt) printf '%s\n' qemu-system-arm -M virt,highmem=off -cpu cortex-a15 "${common[@]}" "${gpu[@]}" "$@" ;;
    trixie-arm64/virt|bullseye-arm64/virt) printf '%s\n' qemu-system-aarch64 -M virt -cpu cortex-a53 "${common[@]}" "${gpu[@]}" "$@" ;;
  esac
}

# Boots an initramfs made of the base and LAYERS and runs the session:
#   handheld_session --initrd FILE [handheld/session.py options...] -- [extra qemu options...]
handheld_session() {
  local initrd="" options=() qemu=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --initrd) initrd=$2; shift 2 ;;
      --) shift; qemu=("$@"); break ;;
      *) options+=("$1"); shift ;;
    esac
  done
  local command
  mapfile -t command < <(handheld_qemu_command "$initrd" "${qemu[@]}")
  python3 "$handheld_root/handheld/session.py" "${options[@]}" -- "${command[@]}"
}

# An initramfs of the base followed by the given layers.
handheld_initrd() {  # out layer...
  local out=$1; shift
  cat "$handheld_base/root.cpio" "$@" > "$out"
}
