#!/usr/bin/env bash
# The README's steps, as a newcomer takes them on a fresh Debian machine, as
# root, each path from the fresh machine again:
#   1. the quick start (scripts/demo.sh), here without a display, then the
#      README's own ROM, dot.asm and its key mapping file dot, run in an X
#      server with Tab held: the dot's pace, in steps a second;
#   2. the package's build (scripts/build-package.sh);
#   3. the package installed by the README's own command on a machine that
#      has not built it, its window on X and in a Wayland session (with
#      Xwayland, and on sdl12-compat on Wayland alone), and a ROM opened
#      through the desktop's own lookup (gio open);
#   4. the bundles and the port (scripts/bundle.sh), cold;
# and after each the README's way back (apt-get remove velmora where the
# package was installed, then the README's apt-get autoremove line, and for
# the bundles their root removed), after which nothing may be left beyond
# the fresh root but what its own packages recommend (it was made without
# them). For each path it prints the packages installed, the
# megabytes downloaded and the disk taken, as apt reports them, and the
# time taken. Run it in a fresh root:
#
#   /work/shared/fresh/fresh.sh . 'bash scripts/tests/try-front-door.sh'
#   FRESH_SUITE=trixie /work/shared/fresh/fresh.sh . 'bash scripts/tests/try-front-door.sh'
source "$(dirname "$0")/../lib.sh"
fail() { echo "try-front-door.sh: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run it as root, in a fresh root (see its first lines)"
export DEBIAN_FRONTEND=noninteractive

# megabytes KIB: that many KiB in MB of 10^6 bytes, as apt counts them.
megabytes() { awk -v kib="$1" 'BEGIN { mb = kib * 1024 / 1e6; printf (mb < 10 ? "%.1f\n" : "%.0f\n"), mb }'; }
# weigh NAME COMMAND...: runs the command and says what it installed: the
# packages, what apt downloaded (its archive cache, emptied first), the
# disk that the installed packages' files take (dpkg's Installed-Size) and
# the time it took.
weigh() {
  local name=$1 before after new kib downloaded start
  shift
  apt-get clean
  before=$(installed_packages)
  start=$(date +%s)
  "$@"
  after=$(installed_packages)
  new=$(comm -13 <(echo "$before") <(echo "$after"))
  kib=0
  # shellcheck disable=SC2086 # package names, one word each, split on purpose
  [ -z "$new" ] || kib=$(dpkg-query -W -f='${Installed-Size}\n' $new | awk '{ s += $1 } END { print s + 0 }')
  downloaded=$(du -sk --apparent-size /var/cache/apt/archives | cut -f1)
  echo "weight of $name: $(echo "$new" | grep -c .) packages, $(megabytes "$downloaded") MB downloaded," \
    "$(megabytes "$kib") MB on disk, $(($(date +%s) - start)) s"
}

# with_tools PACKAGE...: what the checks need, installed apart from every
# path's weight and marked as dependencies, as the scripts mark theirs, so
# that the way back removes them too. apt marks a package named on its
# command line as installed by hand, one that was there already too.
with_tools() {
  local manual tool
  manual=$(apt-mark showmanual)
  apt-get install -y -qq --no-install-recommends "$@" >/dev/null
  for tool in "$@"; do
    grep -qx "$tool" <<<"$manual" || apt-mark auto "$tool" >/dev/null
  done
}

# The README's way back: its apt-get autoremove line, run without questions.
read -ra autoremove_line <<<"$(sed -n 's/^\(apt-get autoremove .*\)$/\1/p' README.md | head -n 1)"
[ "${autoremove_line[1]:-}" = autoremove ] || fail "the README gives no apt-get autoremove line"
# names FIELD PACKAGE...: the package names in that relation field of the
# installed packages, alternatives and versions aside, one a line, sorted.
names() {
  local field=$1
  shift
  [ $# -gt 0 ] || return 0
  # shellcheck disable=SC2020 # both to newlines
  dpkg-query -W -f="\${$field}\n" "$@" | tr ',|' '\n\n' | sed -e 's/([^)]*)//g' -e 's/:any//' -e 's/ //g' \
    | { grep . || true; } | sort -u
}
# way_back PATH: that line, after which nothing is left beyond the fresh root
# but what the fresh root's own packages recommend, with what that needs:
# the root was made without them, and apt keeps a package that an installed
# one recommends once something has brought it in (Debian 12's util-linux
# and bsdutils recommend sensible-utils and bsdextrautils).
way_back() {
  local left kept more
  "${autoremove_line[0]}" -y -qq "${autoremove_line[@]:1}" >/dev/null
  left=$(comm -13 <(echo "$initial") <(installed_packages))
  kept=$(comm -12 <(echo "$left") <(echo "$recommended_by_root"))
  # shellcheck disable=SC2086 # package names, one word each, split on purpose
  while more=$(comm -12 <(echo "$left") <({ names Depends $kept; names Pre-Depends $kept; } | sort -u) \
                 | comm -23 - <(echo "$kept")) && [ -n "$more" ]; do
    # shellcheck disable=SC2086 # package names, one word each, split on purpose
    kept=$(printf '%s\n' $kept $more | sort -u)
  done
  left=$(comm -23 <(echo "$left") <(echo "$kept"))
  # shellcheck disable=SC2086 # package names, one word each, split on purpose
  echo "the way back from $1 (${autoremove_line[*]}): $(echo "$left" | grep -c .) packages left beyond the fresh root" \
    $left "$([ -z "$kept" ] || echo "(and, as the fresh root's own packages recommend them:" $kept")")"
  [ -z "$left" ] || fail "the way back from $1 leaves packages"
}

# ended_within PID SECONDS: true once the process has ended, within that time.
ended_within() {
  local _
  for _ in $(seq $(($2 * 20))); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}

apt-get update -qq

# Without root or sudo, the scripts say what to run as root, in one line.
noroot=$(mktemp -d /tmp/norootXXXXXX)
cp -a scripts debian "$noroot/"
chmod -R a+rX "$noroot"
status=0
answer=$(cd "$noroot" && setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin \
  bash scripts/install-deps.sh run 2>&1) || status=$?
# shellcheck disable=SC2015 # the fail is for either test's failing
[ "$status" -eq 1 ] && [ "$(echo "$answer" | grep -c .)" -eq 2 ] \
  && echo "$answer" | grep -q "^install-deps.sh: installing packages needs root, and there is no sudo: as root, in $noroot, run: bash scripts/install-deps.sh run\$" \
  || fail "without root or sudo install-deps.sh ended with $status, saying: $answer"
echo "without root or sudo: $(echo "$answer" | tail -n 1)"

# The quick start as a user who may use sudo, in a copy of the project.
apt-get install -y -qq --no-install-recommends sudo >/dev/null
useradd --create-home newcomer
echo 'newcomer ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/newcomer
cp -a . /home/newcomer/project
chown -R newcomer: /home/newcomer/project
cd /home/newcomer/project

initial=$(installed_packages)
# shellcheck disable=SC2086 # package names, one word each, split on purpose
recommended_by_root=$(names Recommends $initial)

# What apt would install on this fresh root for the paths the README gives
# no figures for, in its own words: the handheld packages
# (scripts/package.sh) and the test command's tools.
simulate() {
  local name=$1
  shift
  echo "apt for $name: $(apt-get -s "$@" 2>/dev/null | sed -n 's/^[0-9]* upgraded, \([0-9]*\) newly installed.*/\1/p') packages." \
    "$(apt-get --assume-no "$@" 2>/dev/null | grep -E '^(Need to get|After this operation)' | tr '\n' ' ')"
}
simulate "scripts/package.sh" build-dep --no-install-recommends -P nocheck,pkg.velmora.packages ./
simulate "scripts/test.sh" build-dep --no-install-recommends -P pkg.velmora.devtools ./

work=$(mktemp -d /tmp/frontdoorXXXXXX)
remove_on_exit "$work"

# 1. The quick start: no display here, so the program ends at once.
weigh "the quick start (bash scripts/demo.sh, through sudo)" \
  bash -c 'su newcomer -c "timeout 120 bash scripts/demo.sh" </dev/null >quick-start.log 2>&1 || true; cat quick-start.log'
[ -x build/velmora ] || fail "demo.sh built no build/velmora"
! grep -q 'unable to initialize frontend' quick-start.log || fail "debconf had no frontend through sudo"

# The README's ROM and key mapping file, as it shows them.
sed -n '/^        ld i, dot/,/^dot:/p' README.md >"$work/dot.asm"
sed -n '/^# Backspace moves left, Tab moves right$/,/^```$/p' README.md | sed '$d' >"$work/dot"
python3 tools/chip8asm.py "$work/dot.asm" "$work/dot.ch8"

with_tools xvfb xauth xdotool g++ libx11-dev
# The window's reader, built while the compiler is here, for the package's
# checks too.
build_window_picture "$work/window-picture"

start_xvfb
# The dot's column: a low-resolution pixel is two cells, 64 to the row, and
# the reader gives the left-most lit cell's. Waits up to 10 s for a window
# that shows the dot.
column() {
  local left _
  for _ in $(seq 1000); do
    left=$("$work/window-picture" left 2>/dev/null || true)
    [ -n "$left" ] && [ "$left" -ge 0 ] && { echo $((left / 2)); return; }
    sleep 0.01
  done
  fail "the dot never showed"
}
(cd "$work" && exec /home/newcomer/project/build/velmora dot.ch8) 2>"$work/dot.stderr" &
dot=$!
# The pointer over the window gives it the keyboard (no window manager).
xdotool mousemove 100 100
# The dot where the ROM starts it, column 30, before Tab moves it.
for _ in $(seq 100); do
  last=$(column)
  [ "$last" -eq 30 ] && break
done
[ "$last" -eq 30 ] || fail "the dot showed at column $last, not 30"
steps=0
start=$(date +%s%N)
xdotool keydown Tab
while [ $(($(date +%s%N) - start)) -lt 3000000000 ]; do
  now=$(column)
  steps=$((steps + (now - last + 64) % 64)) last=$now
done
xdotool keyup Tab
elapsed=$((($(date +%s%N) - start) / 1000000))
xdotool key Escape
ended_within "$dot" 10 || fail "dot.ch8 did not end on Escape"
wait $dot || fail "dot.ch8 ended with status $? on Escape"
[ ! -s "$work/dot.stderr" ] || fail "dot.ch8 wrote: $(cat "$work/dot.stderr")"
pace=$((steps * 1000 / elapsed))
echo "pace of dot.ch8 with Tab held: $steps steps in $elapsed ms, $pace a second"
# shellcheck disable=SC2015 # the fail is for either test's failing
[ "$pace" -ge 10 ] && [ "$pace" -le 20 ] || fail "the dot's pace is $pace steps a second, not 10 to 20"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true

# apt keeps what a package installed by hand suggests: apt itself suggests
# dpkg-dev, which recommends build-essential. The README says how many a
# plain autoremove leaves.
apt-get autoremove -y -qq >/dev/null
left=$(comm -13 <(echo "$initial") <(installed_packages))
# shellcheck disable=SC2086 # package names, one word each, split on purpose
echo "after a plain apt-get autoremove, beyond the fresh root: $(echo "$left" | grep -c .) packages:" $left
way_back "the quick start"

# 2. The package's build, on a machine without the quick start's packages.
weigh "the package's build (bash scripts/build-package.sh)" bash scripts/build-package.sh
# Where the package was built, the quick start has everything.
! su newcomer -c "bash scripts/build.sh" 2>&1 | grep Installing || fail "build.sh installs more after build-package.sh"
way_back "the package's build"

# 3. The package, installed by the README's own command on a machine that
# has not built it.
install_line=$(sed -n 's/^apt-get install \(.*\.\/build\/packages\/velmora_.*\.deb\)$/\1/p' README.md | head -n 1)
[ -n "$install_line" ] || fail "the README gives no apt-get install line for the package"
eval "weigh \"installing it (apt-get install $install_line)\" apt-get install -y -qq $install_line"
[ "$(dpkg-query -W -f='${Status}' velmora 2>/dev/null)" = "install ok installed" ] || fail "velmora is not installed"

with_tools xvfb xauth xdotool libglib2.0-bin shared-mime-info desktop-file-utils sway grim wtype xwayland
# await_lit: waits up to 10 s for a window that shows lit cells.
await_lit() {
  local count _
  for _ in $(seq 100); do
    count=$("$work/window-picture" lit 2>/dev/null || true)
    [ -n "$count" ] && [ "$count" -gt 0 ] && return 0
    sleep 0.1
  done
  return 1
}
# await_no_window: waits up to 10 s for the window to go.
await_no_window() {
  local status _
  for _ in $(seq 100); do
    status=0
    "$work/window-picture" >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] && return 0
    sleep 0.1
  done
  return 1
}

# The demo as the README starts it, on X.
start_xvfb
velmora /usr/share/velmora/demo.ch8 2>"$work/demo.stderr" &
demo=$!
await_lit || fail "the installed velmora drew no demo on X"
xdotool mousemove 100 100 key Escape
ended_within "$demo" 10 || fail "the demo did not end on Escape on X"
wait "$demo" || fail "the demo ended with status $? on X"
[ ! -s "$work/demo.stderr" ] || fail "the demo wrote on X: $(cat "$work/demo.stderr")"
echo "velmora /usr/share/velmora/demo.ch8 on X: the demo drew, and Escape ended it with status 0"

# A ROM opened through the desktop's lookup, where no directory has a dot.
mkdir "$work/roms"
cp "$work/dot.ch8" "$work/dot" "$work/roms/"
(cd / && gio open "$work/roms/dot.ch8")
await_lit || fail "gio open drew no dot"
xdotool mousemove 100 100 key Escape
await_no_window || fail "the window that gio open started stayed after Escape"
echo "gio open $work/roms/dot.ch8: the dot drew, and Escape ended it"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true

# The demo in a Wayland session, started by the session's user (sway runs
# as nobody; Xwayland lets no other user in): sway's screen (grim, read by
# the window's reader) shows the demo's white and the picture area's grey,
# then Escape (wtype) ends it with status 0. The screen is sway's one
# 640x480 output.
screen_colours() { grim -t ppm - 2>/dev/null | "$work/window-picture" --screen 2>&1 || true; }
# The session's user, as a command's prefix (no function: a function put
# in the background is a shell of its own, whose process is not the
# program's).
session_home=$(mktemp -d /tmp/sessionXXXXXX)
remove_on_exit "$session_home"
chown nobody: "$session_home"
session_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME="$session_home")
sway_command() { swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)" "$@" >/dev/null 2>&1; }
on_wayland() {
  local what=$1 colours keyboard _
  # sway's seat has a keyboard only while one is there, as a session's is:
  # a virtual one (wtype's) that stays, before the program starts.
  wtype -s 600000 &
  keyboard=$!
  for _ in $(seq 100); do
    swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)" -r -t get_inputs 2>/dev/null | grep -q '"type": "keyboard"' && break
    sleep 0.1
  done
  "${session_user[@]}" velmora /usr/share/velmora/demo.ch8 2>"$work/wayland.stderr" &
  demo=$!
  for _ in $(seq 100); do
    colours=$(screen_colours)
    [[ $colours =~ ^white\ [1-9][0-9]*\ grey\ [1-9] ]] && break
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  [[ $colours =~ ^white\ [1-9][0-9]*\ grey\ [1-9] ]] \
    || fail "the demo drew nothing $what ($colours): $(cat "$work/wayland.stderr")"
  # Escape as the session's keyboard gives it to the window, which has it
  # as a user's click gives it: to an X client through Xwayland, whose own
  # input takes XTest's key (a virtual keyboard's keymap of wtype's does
  # not reach an X client there).
  if [ -n "${DISPLAY:-}" ]; then
    "${session_user[@]}" xdotool key Escape
  else
    sway_command "[pid=$demo] focus" || fail "sway knows no window of the demo's"
    wtype -k Escape
  fi
  ended_within "$demo" 10 || fail "the demo did not end on Escape $what"
  wait "$demo" || fail "the demo ended with status $? $what"
  kill "$keyboard"
  wait "$keyboard" 2>/dev/null || true
  echo "velmora /usr/share/velmora/demo.ch8 $what: the demo drew ($colours pixels), and Escape ended it with status 0" \
    "$([ ! -s "$work/wayland.stderr" ] || echo "; standard error: $(cat "$work/wayland.stderr")")"
}
start_sway xwayland
on_wayland "in a Wayland session with Xwayland"
kill "$sway_pid"
wait "$sway_pid" 2>/dev/null || true
start_sway
if [ "$(dpkg-query -W -f='${source:Package}' libsdl1.2debian)" = sdl12-compat ]; then
  on_wayland "on Wayland alone (sdl12-compat's SDL 2 on its wayland driver)"
else
  # Classic SDL has no Wayland driver: it says so in its one line. (No
  # framebuffer of this machine's is to be taken for a console.)
  status=0
  SDL_FBDEV=/nonexistent/fb0 "${session_user[@]}" timeout 30 velmora /usr/share/velmora/demo.ch8 \
    >/dev/null 2>"$work/wayland.stderr" </dev/null \
    || status=$?
  # shellcheck disable=SC2015 # the fail is for either test's failing
  [ "$status" -eq 1 ] && grep -q 'this SDL 1.2 has no Wayland driver' "$work/wayland.stderr" \
    || fail "classic SDL on Wayland alone ended with $status: $(cat "$work/wayland.stderr")"
  echo "velmora on Wayland alone, classic SDL: status 1, $(cat "$work/wayland.stderr")"
fi
kill "$sway_pid"
wait "$sway_pid" 2>/dev/null || true

apt-get remove -y -qq velmora >/dev/null
way_back "the package (after apt-get remove velmora)"

# 4. The bundles and the port, cold: their own prerequisites, and the
# Debian 11 root they are built in.
weigh "the bundles and the port (bash scripts/bundle.sh)" bash scripts/bundle.sh
for made in build/bundles/velmora-*.tar.gz build/port/velmora.zip; do
  [ -s "$made" ] || fail "bundle.sh made no $made"
done
echo "the bundles' root: $(du -sm build/roots | cut -f1) MB in build/roots/"
rm -rf build/roots
way_back "the bundles (after rm -rf build/roots)"
echo "try-front-door.sh: every step passed"
