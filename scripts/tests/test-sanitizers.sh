#!/usr/bin/env bash
# Builds the library, the program and the unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (the sanitize preset: build-sanitize/) and runs
# every test there, on
# each SDL 1.2 the machine has (scripts/lib.sh, run_tests_on_each_sdl). Any
# report ends the test that caused it with a failure.
#
#   test-sanitizers.sh [--build-only]   --build-only: the build alone, no test
#                                       (scripts/test.sh builds it beside other
#                                       stages and runs the tests on their own)
source "$(dirname "$0")/../lib.sh"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$velmora_jobs"
[ "${1:-}" != --build-only ] || exit 0
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/tests/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# Through OpenGL, mesa's software renderer where there is no GPU, SDL 2
# unloads mesa's driver at SDL_Quit with allocations of its own still held:
# the leak check at the exit finds them in code that is gone, which no
# suppression can name. On sdl12-compat under X11 the program itself has
# SDL 2 draw without OpenGL (host/Sdl2Hints.h); these settings say the same
# for the whole run, whatever driver a test uses (classic SDL reads none of
# them). The one window test that asks for OpenGL ends its program with
# SIGKILL, before any leak check.
export SDL_FRAMEBUFFER_ACCELERATION="${SDL_FRAMEBUFFER_ACCELERATION-0}"
export SDL_RENDER_DRIVER="${SDL_RENDER_DRIVER-software}"
export SDL12COMPAT_OPENGL_SCALING="${SDL12COMPAT_OPENGL_SCALING-0}"
# On Wayland there is no such way around OpenGL: SDL 2's wayland driver
# draws through EGL whatever the renderer, and leaves mesa's allocations and
# its keyboard's xkbcommon state behind at SDL_Quit. The program the Wayland
# window tests start gets these options instead: every check but the leak
# check at the exit (tests/program/WindowTest.cpp).
export VELMORA_WAYLAND_ASAN_OPTIONS="${VELMORA_WAYLAND_ASAN_OPTIONS-$ASAN_OPTIONS:detect_leaks=0}"
run_tests_on_each_sdl "$(preset_directory sanitize)" unit program window
