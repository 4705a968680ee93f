# shellcheck shell=sh
# What the scripts and the package's tests share with the window tests: a
# private X server started from the window tests' own command line
# (xvfb-arguments), and the reader that sees the program's window as the
# window tests see it (window-picture.cpp). POSIX sh, for scripts/lib.sh
# (bash) and debian/tests (sh) alike, sourced from the source tree's root:
#
#   . tests/program/window-tools.sh

# xvfb_start [DEPTH]: starts a private Xvfb at DEPTH bits (24 by default)
# with the command line of tests/program/xvfb-arguments. The server picks a
# free display itself and names it on a file descriptor, which sets DISPLAY
# (exported); xvfb_pid is the server's, for the caller to stop it. A server
# that names no display within 10 s is stopped, what it wrote is shown on
# standard error, and the status is 1.
xvfb_start() {
  xvfb_work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-xvfb-XXXXXX") || return 1
  # The line's words, split as the window tests split them (none is a pattern).
  # shellcheck disable=SC2046
  set -- $(sed -e '/^#/d' -e "s/DEPTH/${1:-24}/g" -e 's/FD/3/g' tests/program/xvfb-arguments)
  Xvfb "$@" 3>"$xvfb_work/display" >"$xvfb_work/log" 2>&1 &
  xvfb_pid=$!
  xvfb_tries=200
  while [ ! -s "$xvfb_work/display" ] && [ "$xvfb_tries" -gt 0 ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.05
    xvfb_tries=$((xvfb_tries - 1))
  done
  if [ ! -s "$xvfb_work/display" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    echo "${0##*/}: Xvfb named no display: $(cat "$xvfb_work/log")" >&2
    rm -rf "$xvfb_work"
    return 1
  fi
  DISPLAY=":$(head -n 1 "$xvfb_work/display")"
  export DISPLAY
  rm -rf "$xvfb_work"
}

# window_picture_build PATH: builds the reader of the program's window as
# PATH (a C++17 compiler and libX11's headers: g++, libx11-dev). It says
# how to call it and what it prints.
window_picture_build() {
  c++ -std=c++17 -O2 -Wall -Wextra -o "$1" tests/program/window-picture.cpp tests/program/XWindowPicture.cpp \
    tests/program/WindowPicture.cpp -lX11
}
