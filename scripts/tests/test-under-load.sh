#!/usr/bin/env bash
# The proof that the program and window tests cannot flake: each of them
# repeated until it fails, at most REPEATS times, on two cores that two busy
# loops keep loaded, with four tests at a time, on each SDL 1.2 the machine
# has; with --whole N, then the whole test command N times in a row on the
# same two cores, in a fresh clone of the commit. Not part of the test
# command: it takes the better part of an hour.
#
#   test-under-load.sh [--cores A,B] [--repeat REPEATS] [--whole N]
#
#   --cores A,B     the two cores (0,1 by default)
#   --repeat N      the repeats of each program and window test (20 by default)
#   --whole N       also the whole test command N times (none by default)
source "$(dirname "$0")/../lib.sh"
cores=0,1 repeats=20 whole=0
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --repeat) repeats=$2; shift 2 ;;
    --whole) whole=$2; shift 2 ;;
    *) echo "$(basename "$0"): unknown argument $1 (--cores A,B, --repeat N, --whole N)" >&2; exit 2 ;;
  esac
done
need_packages test
bash scripts/build.sh --preset test

# Two busy loops on the two cores, for as long as the repeats run.
busy=()
for _ in 1 2; do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  busy+=($!)
  on_exit "kill ${busy[-1]} 2>/dev/null"
done
# shellcheck disable=SC2034 # run_tests's settings (scripts/lib.sh)
velmora_test_jobs=4
# shellcheck disable=SC2034 # run_tests's settings (scripts/lib.sh)
velmora_ctest_options=(--repeat "until-fail:$repeats")
start=$(date +%s)
taskset -p -c "$cores" $$ >/dev/null
run_tests_on_each_sdl "$velmora_build" program window
note_result "each program and window test up to $repeats times, 4 at a time on cores $cores beside two busy loops: $(($(date +%s) - start)) s"
kill "${busy[@]}" 2>/dev/null || true

[ "$whole" -gt 0 ] || exit 0
clone=$(mktemp -d /tmp/velmora-load-XXXXXX)
remove_on_exit "$clone"
git clone --quiet . "$clone/velmora"
for ((k = 1; k <= whole; k++)); do
  start=$(date +%s)
  if (cd "$clone/velmora" && taskset -c "$cores" env -u VELMORA_JOBS bash scripts/test.sh) >"$clone/run-$k.log" 2>&1; then
    note_result "the whole test command, run $k of $whole on cores $cores: passed in $(($(date +%s) - start)) s"
  else
    tail -n 60 "$clone/run-$k.log" >&2
    note_result "the whole test command, run $k of $whole on cores $cores: FAILED after $(($(date +%s) - start)) s"
    exit 1
  fi
done
