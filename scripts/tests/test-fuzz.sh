#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (the fuzz preset: build-fuzz/) and runs each one
# for a bounded time on the seed corpus (and what earlier runs found there).
#   VELMORA_FUZZ_SECONDS   seconds per harness (default 60)
#   VELMORA_FUZZ_JOBS      parallel fuzzing processes per harness (default 1)
# Any crash, sanitizer report, leak or per-input timeout fails the stage; the
# input that caused it is left in build-fuzz/artifacts/.
#
#   test-fuzz.sh [--build-only]   --build-only: the harnesses' build alone
source "$(dirname "$0")/../lib.sh"
require_commands test clang++ python3
seconds="${VELMORA_FUZZ_SECONDS:-60}"
jobs="${VELMORA_FUZZ_JOBS:-1}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$velmora_jobs"
[ "${1:-}" != --build-only ] || exit 0
fuzz_build=$(preset_directory fuzz)

# Seed ROMs are annotated hex: the digits before each '#' are the bytes.
corpus=$fuzz_build/corpus
mkdir -p "$corpus/rom" "$corpus/keymap" "$fuzz_build/artifacts"
for source in fuzz/seeds/roms/*.hex; do
  hex_to_rom "$source" "$corpus/rom/$(basename "$source" .hex).ch8"
done
# An image longer than memory: the sprite seed over and over, 4000 bytes.
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write((d * 4000)[:4000])' \
  "$corpus/rom/sprites.ch8" "$corpus/rom/too-long.ch8"
if [ -f roms/demo.ch8 ]; then cp roms/demo.ch8 "$corpus/rom/demo.ch8"; fi
cp fuzz/seeds/keymaps/* "$corpus/keymap/"
if [ -f roms/demo ]; then cp roms/demo "$corpus/keymap/demo"; fi  # the demo's key mapping file

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
cd "$fuzz_build" || exit  # several jobs write their logs as fuzz-N.log here
run() {
  local harness=$1 directory=$2; shift 2
  echo "== $harness: ${seconds}s x ${jobs} job(s)"
  rm -f fuzz-*.log
  local log=$harness.log
  if ! "fuzz/$harness" "corpus/$directory" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 "${parallel[@]}" -artifact_prefix=artifacts/ "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    for worker in fuzz-*.log; do [ -f "$worker" ] && tail -n 60 "$worker"; done
    echo "$harness found a fault; the input is in $fuzz_build/artifacts/" >&2
    return 1
  fi
  cat "$log" fuzz-*.log 2>/dev/null | grep -E '^#[0-9]+.*(DONE|pulse)' | tail -n 1 | sed "s/^/$harness: /" || true
  cat "$log" fuzz-*.log 2>/dev/null | grep -E 'stat::number_of_executed_units' | sed "s/^/$harness: /" || true
}
# A ROM's cost is its step budget, not its length: try long images at once.
# With one process a harness, the two search at the same time.
if [ "$jobs" -eq 1 ]; then
  run RomFuzzer rom -len_control=0 &
  rom=$!
  run KeyMappingFuzzer keymap &
  keymap=$!
  status=0
  wait "$rom" || status=1
  wait "$keymap" || status=1
  exit "$status"
fi
run RomFuzzer rom -len_control=0
run KeyMappingFuzzer keymap
