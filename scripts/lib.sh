# shellcheck shell=bash
# The chores every script here shares, each written once. A script starts with
#   source "$(dirname "$0")/lib.sh"         (scripts/)
#   source "$(dirname "$0")/../lib.sh"      (scripts/release/, tests/, bench/)
# which sets bash's strict mode and moves to the project's root directory.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The build configurations are CMakePresets.json's: native (scripts/build.sh),
# test (scripts/test.sh), sanitize, fuzz, armhf and arm64 (made in the build
# root, scripts/release/build-root.sh, with the toolchain files below), each with its
# own directory.
#
# preset_directory PRESET: that configure preset's build directory, relative
# to the source.
preset_directory() {
  cmake -D preset="$1" -P cmake/PresetDirectory.cmake
}

# The native build directory, that of the native and test presets, which the
# scripts use without asking for it each time.
velmora_build=build

# The builds made as for another system (the ARM presets and the bundles)
# configure with a CMake toolchain file of their Debian architecture,
# cmake/toolchains/ARCH.cmake (armhf, arm64, and amd64 for the bundles): the
# one home of the cross compilers' names, the target system and the
# emulator that runs the test programs here.
#
# toolchain_file ARCH: that file's path, relative to the source; fails where
# the architecture has none.
toolchain_file() {
  local file=cmake/toolchains/$1.cmake
  [ -f "$file" ] || { echo "$(basename "$0"): no toolchain file for '$1' (cmake/toolchains/)" >&2; return 1; }
  echo "$file"
}

# toolchain_setting ARCH VARIABLE: what that toolchain file sets VARIABLE to
# (CMAKE_C_COMPILER, CMAKE_CROSSCOMPILING_EMULATOR), as CMake reads it; empty
# where it sets none.
toolchain_setting() {
  local file
  file=$(toolchain_file "$1") || return 1
  cmake -D toolchain="$PWD/$file" -D variable="$2" -P cmake/ToolchainSetting.cmake
}

# Parallel jobs for builds and test runs: one per core, at most 8, unless
# VELMORA_JOBS says otherwise.
velmora_jobs=${VELMORA_JOBS:-$(nproc)}
[ -n "${VELMORA_JOBS:-}" ] || [ "$velmora_jobs" -le 8 ] || velmora_jobs=8
# Parallel tests in a CTest run: twice the jobs, unless VELMORA_TEST_JOBS
# says otherwise. Most program and window tests spend their time waiting on
# what they watch (a program's start, a stop that must end it, a display
# server's answer), so one test a core leaves the cores two-thirds idle.
velmora_test_jobs=${VELMORA_TEST_JOBS:-$((2 * velmora_jobs))}
# Further options for every CTest run of run_tests (empty: each test once).
velmora_ctest_options=()

# --- Cleanup -----------------------------------------------------------------
# on_exit COMMAND... registers a command to run when the script ends, however
# it ends (success, a failed command, Ctrl+C, SIGTERM); the commands run in
# the reverse order of their registration, and one that fails does not stop
# the others. Anything a script starts, mounts or registers is undone here.
velmora_exit_actions=()
on_exit() { velmora_exit_actions+=("$*"); }
velmora_run_exit_actions() {
  local k
  for ((k = ${#velmora_exit_actions[@]} - 1; k >= 0; k--)); do
    eval "${velmora_exit_actions[k]}" || true
  done
}
trap velmora_run_exit_actions EXIT

# remove_on_exit PATH...: removes the files or directories (a mktemp's) when the
# script ends.
remove_on_exit() {
  local path
  for path in "$@"; do on_exit "rm -rf -- '$path'"; done
}

# --- Dependencies -------------------------------------------------------------
# need_packages STAGE: installs the Debian packages of that stage of
# scripts/install-deps.sh that are missing (run, test, package, bundle,
# screenshot, profile).
need_packages() { bash scripts/install-deps.sh "$1"; }

# as_root COMMAND...: runs an apt command as root, without questions: as it
# is where the script runs as root, else through sudo, with DEBIAN_FRONTEND
# passed by env (sudo resets the environment). Without either, ends with
# status 1 and one line saying what to run as root (ROOT_COMMAND, by default
# the script with its arguments).
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    echo "$(basename "$0"): installing packages needs root, and there is no sudo: as root, in $PWD, run: ${ROOT_COMMAND:-bash ${0#"$PWD"/}}" >&2
    exit 1
  fi
}

# installed_packages: the names of the packages dpkg has installed, sorted.
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort -u; }

# mark_installed_since BEFORE: marks the packages installed since that
# installed_packages list as installed automatically, as apt marks a
# dependency, so that `apt-get autoremove` removes them again once nothing
# installed by hand needs them. apt-get build-dep marks them as by hand.
mark_installed_since() {
  local new
  mapfile -t new < <(comm -13 <(echo "$1") <(installed_packages))
  [ ${#new[@]} -eq 0 ] || as_root apt-mark auto "${new[@]}" >/dev/null
}

# require_commands STAGE COMMAND...: stops with one line naming the first
# missing command and the install-deps.sh stage that installs it.
require_commands() {
  local stage=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null \
      || { echo "$(basename "$0"): $tool is missing (scripts/install-deps.sh $stage installs it)" >&2; exit 1; }
  done
}

# apt_own_sources: the binary package sources of this machine's own
# release as apt reads them (apt-get indextargets), "SITE SUITE COMPONENT"
# a line in apt's order: the release (bookworm) and its -updates and
# -security suites. Nothing where the machine names no release.
apt_own_sources() {
  local own
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$own" ] || return 0
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders
  apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
    | awk -v own="$own" '($2 == own || index($2, own "-") == 1) && !seen[$0]++'
}

# debian_mirror: the URI of the Debian archive this machine's apt takes its
# own release from; fails where no source names that release. Other
# releases' roots are made from the same archive.
debian_mirror() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  apt_own_sources | awk -v own="$codename" '$2 == own { print $1; found = 1; exit } END { exit !found }'
}

# debian_sources_of SUITE [release]: this machine's own sources naming the
# same suites of SUITE instead (bookworm-updates becomes trixie-updates),
# with "release" the release's own suite alone, as one deb822 .sources file
# on standard output, checked against Debian's archive keyring.
debian_sources_of() {
  apt_own_sources | awk -v suite="$1" -v only="${2:-}" '
    { rest = substr($2, index($2 "-", "-")) }
    only == "release" && rest != "" { next }
    { key = $1 " " suite rest
      if (key in components) components[key] = components[key] " " $3
      else { order[++count] = key; components[key] = $3 } }
    END {
      for (k = 1; k <= count; k++) {
        split(order[k], part, " ")
        printf "Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n", part[1], part[2], components[order[k]]
        print "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n"
      }
    }'
}

# --- SDL 1.2 implementations ------------------------------------------------------
# The program links libSDL-1.2.so.0. On Debian 12 that is the classic library,
# and the package libsdl1.2-compat puts sdl12-compat (SDL 1.2 on SDL 2) beside
# it in a directory of its own, which LD_LIBRARY_PATH selects for one process
# without replacing anything. On Debian 13 libSDL-1.2.so.0 is sdl12-compat.

# sdl_compat_directory: prints that directory where it holds the library; prints
# nothing and fails where there is none (Debian 13, or the package missing).
sdl_compat_directory() {
  local directory
  directory=/usr/lib/$(gcc -print-multiarch 2>/dev/null)/sdl12-compat
  ls "$directory"/libSDL-1.2.so.* >/dev/null 2>&1 || return 1
  echo "$directory"
}

# sdl_linked_version [LD_LIBRARY_PATH]: the SDL 1.2 a program of the build
# loads with that library path, as "1.2.15 classic" or "1.2.60 sdl12-compat"
# (build/sdl-linked-version, built with the program).
sdl_linked_version() {
  LD_LIBRARY_PATH=${1:-} "$velmora_build/sdl-linked-version"
}

# --- Packages -------------------------------------------------------------------
# The packages are made by dpkg-buildpackage from debian/ and land in
# build/packages/ as velmora_<version>_<architecture>.deb.
# shellcheck disable=SC2034 # for the scripts that source this file
velmora_packages=$velmora_build/packages

# velmora_version: the source's version, that of the newest debian/changelog
# entry (0.2).
velmora_version() { sed -n '1s/^velmora (\([^)]*\)).*/\1/p' debian/changelog; }

# package_source DIRECTORY: this source as a package build takes it, copied to
# DIRECTORY/velmora-VERSION (whose path it prints): everything but the build
# directories and what a package build leaves behind.
package_source() {
  local copy
  copy=$1/velmora-$(velmora_version)
  rm -rf "$copy"
  mkdir -p "$copy"
  tar --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude='./debian/velmora' \
    --exclude='./debian/tmp' --exclude='./debian/.debhelper' -c . | tar -x -C "$copy"
  echo "$copy"
}

# private_mount_propagation: how unshare --mount makes its namespace's
# mounts private, so that nothing mounted in it reaches this system's own:
# "private". Inside a chroot (a fresh test root), / is no mount point and
# cannot be changed; there it is enough that no mount is shared with
# another namespace: "unchanged". Fails where neither holds.
private_mount_propagation() {
  if unshare --mount --propagation private true 2>/dev/null; then
    echo private
  elif grep -q ' shared:' /proc/self/mountinfo; then
    echo "$(basename "$0"): cannot make a private mount namespace here, and some mounts are shared" >&2
    return 1
  else
    echo unchanged
  fi
}

# --- Fresh Debian roots -----------------------------------------------------------
# debian_root tar|directory SUITE VARIANT [--key-file=FILE]... [mmdebstrap option...]:
# a root of that Debian release as a tarball (what autopkgtest's unshare back
# end takes) or a directory (a root that builds run in, with run_in_root:
# unpacking a tarball of it would only cost time), made by mmdebstrap (root
# mode, in a mount and PID namespace of its own, so that nothing stays
# mounted) from this machine's own archive, without recommended packages or
# documentation. Cached in build/roots/, keyed by what makes it: the
# options, and the content of each FILE (what a hook copies in); prints its
# path. A new directory replaces the older ones of its suite and variant, a
# gigabyte each; old tarballs stay until build/ goes.
debian_root() {
  local format=$1 suite=$2 variant=$3 mirror option key root log keyed=()
  shift 3
  mirror=$(debian_mirror) || { echo "$(basename "$0"): no Debian archive in this machine's apt sources" >&2; return 1; }
  local options=(--mode=root --format="$format" --variant="$variant" --quiet --aptopt='APT::Install-Recommends "false"'
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*'
    --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*')
  for option in "$@"; do
    case $option in
      --key-file=*) keyed+=("${option#--key-file=}") ;;
      *) options+=("$option") ;;
    esac
  done
  # The root's apt reaches an https archive only with the certificates.
  [[ $mirror != https:* ]] || options+=(--include=ca-certificates)
  key=$({ echo "${options[*]} $suite $mirror"; [ ${#keyed[@]} -eq 0 ] || cat "${keyed[@]}"; } | sha256sum | cut -c1-12)
  root=$PWD/$velmora_build/roots/$suite-$variant-$key
  [ "$format" = directory ] || root+=.$format
  if [ ! -e "$root" ]; then
    mkdir -p "$(dirname "$root")"
    log=$root.log
    local propagation start
    propagation=$(private_mount_propagation) || return 1
    start=$(date +%s)
    echo "$(basename "$0"): making the $suite $variant root (${root#"$PWD"/})" >&2
    rm -rf "$root.new"
    [ "$format" != directory ] || rm -rf "${root%-*}"-*/
    timeout -k 10 1800 unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
      mmdebstrap "${options[@]}" "$suite" "$root.new" "$mirror" >"$log" 2>&1 \
      || { tail -n 30 "$log" >&2; rm -rf "$root.new"; echo "$(basename "$0"): mmdebstrap could not make the $suite root" >&2; return 1; }
    mv "$root.new" "$root"
    echo "$(basename "$0"): the $suite $variant root made in $(($(date +%s) - start)) s" >&2
  fi
  echo "$root"
}

# debian_tarball SUITE VARIANT [option...]: debian_root's tarball.
debian_tarball() { debian_root tar "$@"; }

# run_in_root ROOT [--tmpfs DIR | --bind SOURCE:TARGET[:ro]]... -- COMMAND ARGUMENT...:
# runs the shell command line COMMAND (its arguments as $1, $2, ...) in that
# root directory, as root, in a mount and PID namespace of its own: /proc, a
# fresh /dev/shm (a run stopped half-way, as run_together stops a lane,
# would otherwise leave its semaphores there for the next run to trip on:
# faketime's, under reprotest), then the mounts in their order (a tmpfs at
# DIR, or SOURCE bound at TARGET, read-only with :ro; a missing DIR or
# TARGET is made as a directory, on a tmpfs mounted before it where it is
# in one) are there alone, so nothing
# stays mounted and nothing started there outlives it, however it ends.
# The environment is a clean one: the search path, HOME=/root,
# LANG=C.UTF-8 and VELMORA_JOBS. Its exit status is COMMAND's.
run_in_root() {
  local propagation
  propagation=$(private_mount_propagation) || return 1
  # shellcheck disable=SC2016 # the namespace's bash expands it
  unshare --mount --propagation "$propagation" --pid --fork --kill-child --mount-proc \
    bash -c 'set -e; jobs=$1 root=$2; shift 2
             mount -t proc proc "$root/proc"
             mkdir -p "$root/dev/shm" && mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
             while [ "$1" != -- ]; do
               binding=${2%:ro} options=bind
               [ "$binding" = "$2" ] || options=bind,ro
               target=$root${binding##*:}
               [ -e "$target" ] || mkdir -p "$target"
               case $1 in
                 --tmpfs) mount -t tmpfs tmpfs "$target" ;;
                 --bind) mount -o "$options" "${binding%:*}" "$target" ;;
                 *) echo "run_in_root: unknown option $1" >&2; exit 2 ;;
               esac
               shift 2
             done
             exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
               VELMORA_JOBS="$jobs" sh -c "$2" _ "${@:3}"' _ "$velmora_jobs" "$@"
}

# subordinate_ids_for_root: sbuild's and autopkgtest's unshare modes map
# root's IDs into a user namespace through /etc/subuid and /etc/subgid.
# Where root has no range there, one is written for the rest of the script
# and taken out again when it ends.
subordinate_ids_for_root() {
  local file
  for file in /etc/subuid /etc/subgid; do
    grep -q '^root:' "$file" 2>/dev/null && continue
    echo 'root:100000:65536' >> "$file"
    on_exit "sed -i '/^root:100000:65536\$/d' $file"
  done
}

# --- ROMs -----------------------------------------------------------------------
# hex_to_rom SOURCE.hex ROM: writes the bytes of an annotated hex file
# (tools/hex_rom.py reads the format).
hex_to_rom() { python3 tools/hex_rom.py "$1" "$2"; }

# --- Profiles -------------------------------------------------------------------
# callgrind_window OUT SETTLE WINDOW [NAME=VALUE...] VALGRIND_ARGUMENT...: runs
# valgrind --tool=callgrind VALGRIND_ARGUMENT... (valgrind's options, then the
# program and its arguments) in the background with those settings in its
# environment, and counts only during a window: the counts are zeroed after
# SETTLE seconds and dumped WINDOW seconds later, then the program is stopped.
# The window's counts end up in OUT (OUT-01, OUT-02, ... with
# --separate-threads=yes, one file a thread).
callgrind_window() {
  local out=$1 settle=$2 window=$3 settings=()
  shift 3
  while [[ ${1:-} == *=* && ${1:-} != -* ]]; do settings+=("$1"); shift; done
  env "${settings[@]}" valgrind --tool=callgrind --callgrind-out-file="$out.%p" "$@" >/dev/null 2>&1 &
  local pid=$!
  on_exit "kill -KILL $pid 2>/dev/null"
  sleep "$settle"
  callgrind_control -z "$pid" >/dev/null 2>&1
  sleep "$window"
  callgrind_control -d "$pid" >/dev/null 2>&1
  kill -TERM "$pid"
  wait "$pid" || true
  local part
  for part in "$out.$pid.1"*; do mv "$part" "$out${part#"$out.$pid.1"}"; done
}

# --- Tests --------------------------------------------------------------------
# run_tests BUILD_DIRECTORY LABEL...: runs the tests of those labels (unit,
# program, window; tests/CMakeLists.txt says which needs what) in that build
# directory. A test without one of the three labels would never be picked, so it
# stops the run instead; so does a label that selects nothing.
run_tests() {
  local directory=$1
  shift
  local labels
  labels=$(IFS='|'; echo "$*")
  local unlabelled
  unlabelled=$(cd "$directory" && ctest -N -LE '^(unit|program|window)$' | sed -n 's/^ *Test *#[0-9]*: //p')
  if [ -n "$unlabelled" ]; then
    echo "$(basename "$0"): tests without a unit, program or window label in $directory:" >&2
    echo "$unlabelled" >&2
    exit 1
  fi
  (cd "$directory" && ctest --output-on-failure --no-tests=error -j"$velmora_test_jobs" "${velmora_ctest_options[@]}" \
    -L "^($labels)\$")
}

# run_tests_on_each_sdl BUILD_DIRECTORY LABEL...: runs those tests (run_tests)
# on every SDL 1.2 this machine has: the one the build loads (classic on
# Debian 12, sdl12-compat on Debian 13, or what LD_LIBRARY_PATH chose) and, where sdl12-compat sits beside
# the classic library, once more on that. Each run is named in the summary
# with the SDL it used, as the directory's sdl-linked-version reports it.
run_tests_on_each_sdl() {
  local directory=$1 linked compat
  shift
  linked=$("$directory/sdl-linked-version")
  run_tests_on_sdl "$linked" "${LD_LIBRARY_PATH:-}" "$directory" "$@"
  compat=$(sdl_compat_directory) || return 0
  local second
  second=$(LD_LIBRARY_PATH=$compat "$directory/sdl-linked-version")
  [ "$second" != "$linked" ] || return 0
  run_tests_on_sdl "$second" "$compat" "$directory" "$@"
}

# run_tests_on_sdl NAME LD_LIBRARY_PATH BUILD_DIRECTORY LABEL...: one such run.
run_tests_on_sdl() {
  local name=$1 library_path=$2 directory=$3
  shift 3
  local what="tests ($*) on SDL $name" log
  log=$(mktemp /tmp/velmora-tests-XXXXXX)
  remove_on_exit "$log"
  echo "Running the $what"
  if LD_LIBRARY_PATH=$library_path run_tests "$directory" "$@" | tee "$log"; then
    note_result "$what: passed"
    note_wayland_results "$name" "$log"
  else
    note_result "$what: FAILED"
    note_wayland_results "$name" "$log"
    exit 1
  fi
}

# note_wayland_results NAME CTEST_OUTPUT: a summary line for the window tests
# on Wayland (the cases' instances named .../Wayland) in that run, where it ran any: how many passed,
# failed and were skipped. Classic SDL 1.2 has no Wayland driver, so there
# its window cases are skipped, and only the session's refusal is checked.
note_wayland_results() {
  local passed failed skipped
  local wayland='Test +#[0-9]+: [^ ]*/Wayland .*'
  passed=$(grep -cE "$wayland  +Passed" "$2" || true)
  failed=$(grep -cE "$wayland\*\*\*(Failed|Timeout|Exception)" "$2" || true)
  skipped=$(grep -cE "$wayland\*\*\*Skipped" "$2" || true)
  [ $((passed + failed + skipped)) -gt 0 ] || return 0
  local line="Wayland window tests on SDL $1: $passed passed, $failed failed, $skipped skipped"
  [ "$skipped" -eq 0 ] || case $1 in
    *classic*) line+=" (classic SDL 1.2 has no Wayland driver)" ;;
    *) line+=" (the cases that run on X alone)" ;;
  esac
  note_result "$line"
}

# --- Stages side by side -----------------------------------------------------------
# run_together COMMAND...: runs the shell command lines at the same time,
# each a lane: a process group of its own, with its output in a log of its
# own, printed as soon as that lane ends. For stages that leave a core
# idle: an emulated guest of one CPU, or apt and dpkg in a fresh root.
# When a lane fails, the others are stopped at once and their logs so far
# printed after its own, and run_together fails; so does a script that
# ends while lanes run (stop_lanes, from its exit actions). A lane's
# scripts undo what they set up from their own exit actions, and what a
# lane mounted goes with the mount namespace its processes made.
velmora_lanes=()
velmora_lanes_watched=no
run_together() {
  local logs k pid status failed=0 started
  logs=$(mktemp -d /tmp/velmora-together-XXXXXX)
  remove_on_exit "$logs"
  [ "$velmora_lanes_watched" = yes ] || { on_exit stop_lanes; velmora_lanes_watched=yes; }
  declare -A lane
  started=$(date +%s)
  for ((k = 1; k <= $#; k++)); do
    setsid bash -c "${!k}" >"$logs/$k" 2>&1 &
    lane[$!]=$k
    velmora_lanes+=($!)
  done
  while [ ${#lane[@]} -gt 0 ]; do
    status=0 pid=''
    # A lane that ended as another did may have been collected with it,
    # and bash then keeps its status for a plain wait but no longer lets
    # wait -n see it ("no such job"): such a lane, no longer a process, is
    # taken first.
    for pid in "${!lane[@]}"; do
      ! kill -0 "$pid" 2>/dev/null && break
      pid=''
    done
    if [ -n "$pid" ]; then
      wait "$pid" || status=$?
    else
      wait -n -p pid "${!lane[@]}" 2>/dev/null || status=$?
      [ -n "${pid:-}" ] || continue
    fi
    k=${lane[$pid]}
    unset "lane[$pid]"
    forget_lane "$pid"
    cat "$logs/$k"
    if [ "$status" -ne 0 ]; then
      echo "$(basename "$0"): failed after $(($(date +%s) - started)) s (status $status): ${!k}"
      failed=1
      break
    fi
    echo "$(basename "$0"): done in $(($(date +%s) - started)) s: ${!k}"
  done
  [ "$failed" = 1 ] || return 0
  for pid in "${!lane[@]}"; do
    stop_lane "$pid"
    k=${lane[$pid]}
    cat "$logs/$k"
    echo "$(basename "$0"): stopped, as another lane failed: ${!k}"
  done
  return 1
}

# stop_lane PID: ends the lane's process group (SIGTERM, then SIGKILL to
# what is left 20 s later), and collects the lane.
stop_lane() {
  local _
  kill -TERM -- "-$1" 2>/dev/null || { forget_lane "$1"; return 0; }
  for _ in $(seq 200); do
    lane_alive "$1" || break
    sleep 0.1
  done
  kill -KILL -- "-$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  forget_lane "$1"
}

# lane_alive PGID: true while a process of that group runs, a zombie not
# counted (the lane's own first process stays one until it is collected).
lane_alive() {
  local stat fields state pgrp
  for stat in /proc/[0-9]*/stat; do
    { read -r fields <"$stat"; } 2>/dev/null || continue
    read -r state _ pgrp _ <<<"${fields##*) }"
    [ "$pgrp" != "$1" ] || [ "$state" = Z ] || return 0
  done
  return 1
}

# stop_lanes: stops every lane still running.
stop_lanes() {
  local pid
  for pid in "${velmora_lanes[@]}"; do stop_lane "$pid"; done
}

# forget_lane PID: the lane is collected; its number may be another's now.
forget_lane() {
  local kept=() pid
  for pid in "${velmora_lanes[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  velmora_lanes=("${kept[@]}")
}

# --- Summary --------------------------------------------------------------------
# note_result LINE: a line of the summary that the script prints when it
# ends, however it ends.
velmora_summary=()
note_result() {
  [ ${#velmora_summary[@]} -gt 0 ] || on_exit print_summary
  velmora_summary+=("$*")
}
print_summary() {
  echo "Summary of $(basename "$0"):"
  printf '  %s\n' "${velmora_summary[@]}"
}

# --- X server and the program's window -----------------------------------------
# Both are the window tests' own (tests/program/window-tools.sh, in POSIX sh,
# which the package's tests source too), read in when a script asks for them.
window_tools() {
  # shellcheck source=tests/program/window-tools.sh
  . tests/program/window-tools.sh
}
# start_xvfb [DEPTH]: xvfb_start's private X server at DEPTH bits (24 by
# default), for the rest of the script: sets xvfb_pid and DISPLAY
# (exported). The server is stopped when the script ends; one that does not
# start ends the script.
# shellcheck disable=SC2120 # DEPTH is optional
start_xvfb() {
  window_tools
  xvfb_start "${1:-24}" || exit 1
  on_exit "kill $xvfb_pid 2>/dev/null && wait $xvfb_pid 2>/dev/null"
}
# build_window_picture PATH: builds the reader of the program's window
# (tests/program/window-picture.cpp, which says what it prints) as PATH.
build_window_picture() {
  window_tools
  window_picture_build "$1"
}

# --- Wayland compositor -----------------------------------------------------------
# start_sway [xwayland]: starts a private sway on wlroots' headless backend (pixman
# renderer: no GPU, no seat devices) with tests/program/headless-sway.config
# for the rest of the script, in a runtime directory of its own. sway refuses to
# run as root; run as root, it runs as nobody (setpriv), and the directory is
# nobody's; root's clients reach its socket all the same. Sets sway_pid, and
# exports WAYLAND_DISPLAY and XDG_RUNTIME_DIR; unsets DISPLAY, so a client
# finds Wayland alone. With xwayland, sway serves X clients too, through
# Xwayland, as a desktop's Wayland session does: DISPLAY names the X socket
# that sway makes as it starts (Xwayland itself starts with its first
# client). The compositor is stopped and the directory removed when the
# script ends.
# shellcheck disable=SC2120 # xwayland is optional
start_sway() {
  local runtime x_sockets
  runtime=$(mktemp -d /tmp/velmora-wayland-XXXXXX)
  remove_on_exit "$runtime"
  cp tests/program/headless-sway.config "$runtime/config"
  [ "${1:-}" != xwayland ] || sed -i 's/^xwayland disable$/xwayland enable/' "$runtime/config"
  x_sockets=$(LC_ALL=C ls /tmp/.X11-unix 2>/dev/null || true)
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody: "$runtime"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
  env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${as_user[@]}" sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
  sway_pid=$!
  on_exit "kill $sway_pid 2>/dev/null && wait $sway_pid 2>/dev/null"
  local _ socket=
  for _ in $(seq 200); do
    # shellcheck disable=SC2012 # the compositor's socket names, wayland-N
    socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -n1) || true
    [ -z "$socket" ] || break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$socket" ] || { echo "$(basename "$0"): sway did not start: $(cat "$runtime/sway.log")" >&2; exit 1; }
  export WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$runtime
  unset DISPLAY
  [ "${1:-}" = xwayland ] || return 0
  local x=
  for _ in $(seq 200); do
    x=$(LC_ALL=C comm -13 <(echo "$x_sockets") <(LC_ALL=C ls /tmp/.X11-unix 2>/dev/null) | sed -n 's/^X\([0-9]*\)$/\1/p' | head -n1)
    [ -z "$x" ] || break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$x" ] || { echo "$(basename "$0"): sway made no X socket for Xwayland: $(cat "$runtime/sway.log")" >&2; exit 1; }
  export DISPLAY=:$x
}