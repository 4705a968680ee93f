#!/usr/bin/env bash
# Installs what is missing (debian/control's build dependencies with the
# profile pkg.velmora.devtools), builds Velmora with its tests and benchmarks,
# runs the tests on each SDL 1.2 the machine has (classic and sdl12-compat on
# Debian 12, sdl12-compat on Debian 13) and the benchmarks once (briefly),
# builds the Debian packages in the Debian 12 build root and checks them,
# runs the desktop package's own tests (debian/tests) with autopkgtest in
# fresh Debian 13 and 12 roots, builds the bundles and the port for images
# without Debian's packages, runs the armhf package on an emulated Debian
# 12 handheld, the arm64 package on an emulated Debian 13 one and the port,
# installed from its zip, on emulated Debian 11 ones (arm64, armhf), runs the
# sanitizer build's tests and a short fuzzing run, and last cross-builds the
# handheld's ARM programs (armhf, arm64) and runs their unit tests under
# qemu. Stages that leave a core idle run side by side; test runs that time
# what they watch run with nothing but their own kind beside them. A summary
# at the end names the SDL of each test run and each stage's time (the
# stages of docs/DEVELOPING.md's table).
source "$(dirname "$0")/lib.sh"
stage_started=$SECONDS
# stage_done N: notes stage N's time in the summary.
stage_done() {
  note_result "stage $1: $((SECONDS - stage_started)) s"
  stage_started=$SECONDS
}
need_packages test
# Every committed shell file, shellcheck clean (the release's own shellcheck).
bash scripts/tests/shellcheck.sh
bash scripts/build.sh --preset test
run_tests_on_each_sdl "$velmora_build" unit program window
stage_done 1
# The benchmarks once, as briefly as they go: they must keep building and running.
if ! bench_output=$("$velmora_build/bench/velmora_bench" --benchmark_min_time=0.001 2>&1); then
  echo "$bench_output" >&2
  exit 1
fi
# The performance document's headline tables are what its measured tables give.
python3 scripts/bench/performance_headline.py --check
stage_done 2
# The builds side by side, as making a root (mmdebstrap: downloads, dpkg)
# leaves much of a core idle: the packages (scripts/package.sh, which makes
# the Debian 12 build root first), then in that root the ARM cross builds,
# whose unit tests run last; the bundles for images without Debian's
# packages, built in a Debian 11 root, with their unit tests, the glibc 2.30
# floor of their ELF files, and the port made of them (it needs the build
# above, whose program the floor check must refuse); and the fresh Debian 13
# and 12 roots of the package's own tests, then the sanitizer and fuzzing
# builds, whose tests and search run later on their own. The roots and
# kernels of the emulated handhelds that the next stage boots are made here
# too, as making them leaves a core idle as well: the port's guests' after
# the fresh roots, the package guests' after the packages, whose Depends
# they hold.
run_together "bash scripts/package.sh && bash scripts/release/build-arm.sh armhf && bash scripts/release/build-arm.sh arm64 \
     && bash scripts/tests/test-handheld.sh --base-only && VELMORA_HANDHELD_SYSTEM=trixie-arm64 bash scripts/tests/test-handheld.sh --base-only" \
  "bash scripts/bundle.sh --test" \
  "bash scripts/tests/test-package-root.sh --root-only trixie && bash scripts/tests/test-package-root.sh --root-only bookworm \
     && VELMORA_HANDHELD_SYSTEM=bullseye-arm64 bash scripts/tests/test-handheld.sh --base-only \
     && VELMORA_HANDHELD_SYSTEM=bullseye-armhf bash scripts/tests/test-handheld.sh --base-only \
     && bash scripts/tests/test-sanitizers.sh --build-only && bash scripts/tests/test-fuzz.sh --build-only"
stage_done 3
# The emulated handhelds (guests of one emulated CPU each) and the
# package's own tests in the two fresh roots, in two lanes, with root's
# subordinate IDs written once for both: the port installed from its zip on
# emulated Debian 11 arm64 and armhf handhelds with SDL 2 and no SDL 1.2 or
# package, as the images without Debian's packages are (the arm64 one on
# four panels, and the stops a frontend sends to the port's group);
# beside them the two fresh roots side by side (apt and dpkg leave a core
# idle), then the arm64 package on the emulated Debian 13 handheld and the
# armhf package on the emulated Debian 12 one.
subordinate_ids_for_root
run_together \
  "VELMORA_HANDHELD_SYSTEM=bullseye-arm64 bash scripts/tests/test-handheld.sh \
     && VELMORA_HANDHELD_SYSTEM=bullseye-armhf bash scripts/tests/test-handheld.sh" \
  "source scripts/lib.sh && run_together 'bash scripts/tests/test-package-root.sh trixie' 'bash scripts/tests/test-package-root.sh bookworm' \
     && VELMORA_HANDHELD_SYSTEM=trixie-arm64 bash scripts/tests/test-handheld.sh && bash scripts/tests/test-handheld.sh"
stage_done 4
bash scripts/tests/test-sanitizers.sh
# Fuzzing gates that the harnesses still build and that no saved input or a
# brief search finds a fault: libFuzzer runs every input of the corpus first.
VELMORA_FUZZ_SECONDS=${VELMORA_FUZZ_SECONDS:-15} bash scripts/tests/test-fuzz.sh
stage_done 5
bash scripts/tests/test-arm.sh
bash scripts/tests/test-arm.sh arm64
stage_done 6
note_result "every stage passed in $SECONDS s"
