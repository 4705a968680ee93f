# shellcheck shell=bash
# The emulated handheld, as shell functions: a Debian armhf root with SDL
# 1.2, an armmp kernel with the few modules it needs, and the device tree of
# the board, cached under build/handheld/; an initramfs made of that root
# plus per-run layers; and a QEMU session driven over its serial port.
#
#   source scripts/lib.sh; source scripts/handheld-guest.sh
#   handheld_prepare                  # the cached base (built when missing)
#   handheld_stage STAGING            # the guest's init and board files into a folder
#   handheld_cross_cc OUT SOURCE.c    # a static armhf program for the guest
#   handheld_layer STAGING LAYER      # a cpio of the folder STAGING
#   handheld_initrd OUT LAYER...      # the base's root followed by layers
#   handheld_session OPTIONS...       # boots and talks to the guest (handheld-session.py)
#
# Whatever it mounts or registers is undone when the script ends (on_exit).
#
# The guest's PID 1 is tests/handheld/init: it mounts the kernel's file
# systems, loads the modules named in /handheld/modules, waits for
# /dev/fb0, installs every package in /handheld/debs with dpkg -i, sources
# /handheld/checks and powers off. A layer supplies those files
# (handheld_stage the init, the modules and /handheld/machine, the board's
# name; the caller the packages and the checks).
#
# VELMORA_HANDHELD_MACHINE picks the emulated board:
#   vexpress  (default) -M vexpress-a9: the PL111 CLCD at 320x240, 16 bpp,
#             the handheld's own depth, through a panel added to the
#             board's device tree
#   virt      -M virt with virtio-gpu at 320x240, 32 bpp
#
# The base is keyed by its inputs: the code here that builds it, the panel,
# the machine's apt sources and their armhf package lists (refreshed each
# run, which is cheap when nothing changed). Nothing built from the commit
# is cached.

declare -F on_exit >/dev/null || { echo "handheld-guest.sh: source scripts/lib.sh first" >&2; return 1; }
# The host's tools for building the guest, booting it and talking to it.
require_commands test qemu-system-arm mmdebstrap cpio depmod modprobe dtc flock arm-linux-gnueabihf-gcc python3
handheld_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
handheld_cache=$handheld_root/$velmora_build/handheld
handheld_machine=${VELMORA_HANDHELD_MACHINE:-vexpress}
handheld_packages=libsdl1.2debian,kmod,busybox
# Modules each board needs; their dependencies come along (modprobe --show-depends).
handheld_modules_vexpress=(uinput joydev)
handheld_modules_virt=(uinput joydev virtio_mmio virtio_gpu)
handheld_binfmt_undo=()  # how to undo what handheld_binfmt_on did, last first

case "$handheld_machine" in
  vexpress|virt) ;;
  *) echo "handheld: VELMORA_HANDHELD_MACHINE is '$handheld_machine', not vexpress or virt" >&2; return 1 ;;
esac

# The machine's own package sources, as mmdebstrap and apt take them.
handheld_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -qE '^[[:space:]]*(deb |Types:)' "$file" && echo "$file"
  done
  return 0
}

# A private apt state with the armhf package lists of those sources.
handheld_apt_options() {
  local state=$handheld_cache/apt
  printf '%s\n' -o "APT::Architecture=armhf" -o "APT::Architectures::=armhf" \
    -o "Dir::State=$state" -o "Dir::State::Lists=$state/lists" -o "Dir::State::status=$state/status" \
    -o "Dir::Cache=$state/cache" -o "Dir::Etc::SourceList=/etc/apt/sources.list" \
    -o "Dir::Etc::SourceParts=/etc/apt/sources.list.d" -o "Dir::Etc::Preferences=$state/preferences" \
    -o "Dir::Etc::PreferencesParts=$state/preferences.d" -o "APT::Sandbox::User=root" -qq
}

# Prints the cache key: a hash of the functions and lists that build the
# base, the panel, the apt sources and their package lists.
handheld_base_key() {
  local state=$handheld_cache/apt options
  mkdir -p "$state"/lists/partial "$state"/cache/archives/partial "$state"/preferences.d
  touch "$state/status"
  mapfile -t options < <(handheld_apt_options)
  if ! timeout 300 apt-get "${options[@]}" update >/dev/null 2>&1; then
    ls "$state"/lists/*Release >/dev/null 2>&1 || { echo "handheld: cannot fetch the armhf package lists" >&2; return 1; }
    echo "handheld: package lists not refreshed (offline?): using the last ones" >&2
  fi
  {
    # What builds the base, not the rest of this file.
    declare -f handheld_prepare handheld_patch_dtb handheld_sources
    echo "$handheld_packages ${handheld_modules_vexpress[*]} ${handheld_modules_virt[*]}"
    cat "$handheld_root/tests/handheld/panel.dtsi"
    handheld_sources | xargs cat
    cat "$state"/lists/*Release
  } | sha256sum | cut -c1-16
}

# Makes binfmt_misc run armhf programs through qemu-arm-static while
# mmdebstrap runs its packages' scripts: mounts binfmt_misc and registers
# qemu-arm only where missing, and records how to undo exactly that.
handheld_binfmt_on() {
  local fs=/proc/sys/fs/binfmt_misc
  if [ ! -e "$fs/status" ]; then
    mount -t binfmt_misc binfmt_misc "$fs" || { echo "handheld: cannot mount binfmt_misc" >&2; return 1; }
    handheld_binfmt_undo+=("umount $fs")
  fi
  if [ ! -e "$fs/qemu-arm" ] && ! arch-test armhf >/dev/null 2>&1; then
    cat /usr/lib/binfmt.d/qemu-arm.conf > "$fs/register" || { echo "handheld: cannot register qemu-arm" >&2; return 1; }
    handheld_binfmt_undo+=("echo -1 > $fs/qemu-arm")
  fi
}

handheld_binfmt_off() {
  local i
  for ((i = ${#handheld_binfmt_undo[@]} - 1; i >= 0; i--)); do
    eval "${handheld_binfmt_undo[i]}" || true
  done
  handheld_binfmt_undo=()
}
on_exit handheld_binfmt_off  # a failure or a signal while mmdebstrap runs

# The board's device tree with a 320x240 panel on the CLCD that QEMU shows:
# the stock tree routes it to a DVI bridge, where the framebuffer driver
# finds no mode and gives up (error -2).
handheld_patch_dtb() {  # kernel-tree out.dtb
  local dtb
  dtb=$(ls "$1"/usr/lib/linux-image-*/vexpress-v2p-ca9.dtb)
  { dtc -q -I dtb -O dts "$dtb"; cat "$handheld_root/tests/handheld/panel.dtsi"; } | dtc -q -I dts -O dtb -o "$2"
}

# Builds the base into build/handheld/base-KEY/ unless it is there:
#   root.cpio     the root file system (newc) with the kernel's modules
#   vmlinuz       the kernel
#   vexpress.dtb  the vexpress-a9 device tree with the panel
# Sets handheld_base to that folder.
handheld_prepare() {
  local key work start kernel_version module lock
  mkdir -p "$handheld_cache"
  # Runs using the base share a lock until they end; building it (which
  # removes older bases) takes it alone.
  exec {lock}>"$handheld_cache/lock"
  flock -s -w 900 "$lock" || { echo "handheld: build/handheld/lock stayed taken" >&2; return 1; }
  key=$(handheld_base_key) || return 1
  handheld_base=$handheld_cache/base-$key
  [ -e "$handheld_base/complete" ] && return 0
  flock -u "$lock"  # two runs each waiting to turn a shared lock exclusive would wait for ever
  flock -x -w 900 "$lock" || { echo "handheld: build/handheld/lock stayed taken" >&2; return 1; }
  [ -e "$handheld_base/complete" ] && { flock -s "$lock"; return 0; }

  start=$(date +%s)
  echo "handheld: building the armhf root and kernel (cached in ${handheld_base#"$handheld_root"/})"
  rm -rf "$handheld_cache"/base-* "$handheld_cache"/work
  work=$handheld_cache/work
  mkdir -p "$work/kernel-debs"
  local sources
  mapfile -t sources < <(handheld_sources)
  handheld_binfmt_on || { handheld_binfmt_off; return 1; }
  # The kernel comes from the same package lists as the root: apt runs with
  # mmdebstrap's configuration in the customize hook.
  if ! timeout 600 mmdebstrap --quiet --arch=armhf --variant=essential --include="$handheld_packages" \
      --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
      --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
      --customize-hook='cd "$1/../kernel-debs" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" &&
        apt-get -qq download linux-image-armmp 2>/dev/null &&
        apt-get -qq download $(dpkg-deb -f linux-image-armmp_*.deb Depends | cut -d" " -f1) 2>/dev/null' \
      bookworm "$work/root" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1; then
    handheld_binfmt_off
    tail -n 20 "$work/mmdebstrap.log" >&2
    echo "handheld: mmdebstrap failed (log: $work/mmdebstrap.log)" >&2
    return 1
  fi
  handheld_binfmt_off

  dpkg-deb -x "$(ls "$work"/kernel-debs/linux-image-[0-9]*.deb)" "$work/kernel"
  kernel_version=$(ls "$work/kernel/lib/modules")
  depmod -b "$work/kernel" "$kernel_version"
  local modules_dir=lib/modules/$kernel_version
  mkdir -p "$work/root/$modules_dir"
  cp "$work/kernel/$modules_dir"/modules.{order,builtin,builtin.modinfo} "$work/root/$modules_dir/"
  for module in "${handheld_modules_vexpress[@]}" "${handheld_modules_virt[@]}"; do
    modprobe -d "$work/kernel" -S "$kernel_version" --show-depends "$module" | awk '$1 == "insmod" { print $2 }'
  done | sort -u | while read -r file; do
    relative=${file#"$work/kernel/"}
    mkdir -p "$work/root/$(dirname "$relative")"
    cp "$file" "$work/root/$relative"
  done
  depmod -b "$work/root" "$kernel_version"

  mkdir -p "$work/base"
  cp "$work/kernel/boot/vmlinuz-$kernel_version" "$work/base/vmlinuz"
  handheld_patch_dtb "$work/kernel" "$work/base/vexpress.dtb"
  echo "$kernel_version" > "$work/base/kernel-version"
  (cd "$work/root" && find . -mindepth 1 | LC_ALL=C sort | cpio --quiet -o -H newc) > "$work/base/root.cpio"
  touch "$work/base/complete"
  mv "$work/base" "$handheld_base"
  rm -rf "$work"
  flock -s "$lock"
  echo "handheld: root and kernel built in $(($(date +%s) - start)) s"
}

# Packs the folder STAGING as a newc cpio layer, everything owned by root.
handheld_layer() {  # staging layer
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0) > "$2"
}

# The guest's init, the modules it loads on this board and the board's name
# into the folder STAGING, which becomes a layer.
handheld_stage() {  # staging
  local name="handheld_modules_${handheld_machine}[@]"
  mkdir -p "$1/handheld/debs"
  install -m 755 "$handheld_root/tests/handheld/init" "$1/init"
  printf '%s\n' "${!name}" > "$1/handheld/modules"
  echo "$handheld_machine" > "$1/handheld/machine"
}

# A static program for the guest, cross-built from one C file.
handheld_cross_cc() {  # out source
  mkdir -p "$(dirname "$1")"
  arm-linux-gnueabihf-gcc -O2 -Wall -Wextra -static -o "$1" "$2"
}

# The QEMU command for the board, one word a line, for an initramfs INITRD.
# One CPU, no network (virt's default card wants a ROM file that is not
# installed), no sound. On virt, virtio_gpu binds only to a modern
# virtio-mmio transport (with a legacy one it stays silent), and its mode is
# exactly the program's 320x240: a bigger one puts the picture in a corner.
handheld_qemu_command() {  # initrd [extra qemu options...]
  local initrd=$1; shift
  local common=(-m 1024 -smp 1 -kernel "$handheld_base/vmlinuz" -initrd "$initrd"
    -append "console=ttyAMA0 rdinit=/init panic=-1 loglevel=4"
    -display none -monitor none -nic none -audiodev none,id=silence -no-reboot)
  case "$handheld_machine" in
    vexpress) printf '%s\n' qemu-system-arm -M vexpress-a9 -dtb "$handheld_base/vexpress.dtb" "${common[@]}" \
                -global pl041.audiodev=silence "$@" ;;  # the board's sound chip, unheard
    virt) printf '%s\n' qemu-system-arm -M virt,highmem=off -cpu cortex-a15 "${common[@]}" \
            -device virtio-gpu-device,xres=320,yres=240 -global virtio-mmio.force-legacy=false "$@" ;;
  esac
}

# Boots an initramfs made of the base and LAYERS and runs the session:
#   handheld_session --initrd FILE [handheld-session.py options...] -- [extra qemu options...]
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
  python3 "$handheld_root/scripts/handheld-session.py" "${options[@]}" -- "${command[@]}"
}

# An initramfs of the base followed by the given layers.
handheld_initrd() {  # out layer...
  local out=$1; shift
  cat "$handheld_base/root.cpio" "$@" > "$out"
}
