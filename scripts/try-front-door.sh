#!/usr/bin/env bash
# The README's steps, as a newcomer takes them on a fresh Debian machine, as
# root, with what each weighs:
#   1. the quick start (scripts/demo.sh), here without a display;
#   2. the README's own ROM, dot.asm and its key mapping file dot, run in
#      an X server with Tab held: the dot's pace, in steps a second;
#   3. the package (scripts/build-package.sh, then apt-get install), and a
#      ROM opened through the desktop's own lookup (gio open);
#   4. the way back: apt-get remove velmora, then apt-get autoremove, and
#      what is left.
# For each path it prints the packages installed, the megabytes downloaded
# and the disk taken, as apt reports them. Run it in a fresh root:
#
#   /work/shared/fresh/fresh.sh . 'bash scripts/try-front-door.sh'
#   FRESH_SUITE=trixie /work/shared/fresh/fresh.sh . 'bash scripts/try-front-door.sh'
set -euo pipefail
fail() { echo "try-front-door.sh: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run it as root, in a fresh root (see its first lines)"
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort -u; }
# weigh NAME COMMAND...: runs the command and says what it installed: the
# packages, what apt downloaded (its archive cache, emptied first) and the
# disk that the installed packages' files take (dpkg's Installed-Size).
weigh() {
  local name=$1 before after new kb downloaded
  shift
  apt-get clean
  before=$(installed)
  "$@"
  after=$(installed)
  new=$(comm -13 <(echo "$before") <(echo "$after"))
  kb=0
  [ -z "$new" ] || kb=$(dpkg-query -W -f='${Installed-Size}\n' $new | awk '{ s += $1 } END { print s + 0 }')
  downloaded=$(du -sk /var/cache/apt/archives | cut -f1)
  echo "weight of $name: $(echo "$new" | grep -c .) packages, $((downloaded / 1024)) MB downloaded, $((kb / 1024)) MB on disk"
}

apt-get update -qq

# Without root or sudo, the scripts say what to run as root, in one line.
noroot=$(mktemp -d /tmp/norootXXXXXX)
cp -a scripts debian "$noroot/"
chmod -R a+rX "$noroot"
status=0
answer=$(cd "$noroot" && setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin \
  bash scripts/install-deps.sh run 2>&1) || status=$?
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

initial=$(installed)

# What apt would install on this fresh root for each path, in its own words:
# the package's build (scripts/build-package.sh), the installed package
# alone (what its Depends bring), the handheld packages' path
# (scripts/package.sh) and, beside them, the test command's tools.
simulate() {
  local name=$1
  shift
  echo "apt for $name: $(apt-get -s "$@" 2>/dev/null | sed -n 's/^[0-9]* upgraded, \([0-9]*\) newly installed.*/\1/p') packages." \
    "$(apt-get --assume-no "$@" 2>/dev/null | grep -E '^(Need to get|After this operation)' | tr '\n' ' ')"
}
simulate "the package's build" build-dep --no-install-recommends -P nocheck ./
simulate "the installed package alone" install --no-install-recommends libsdl1.2debian
simulate "scripts/package.sh" build-dep --no-install-recommends -P nocheck,pkg.velmora.packages ./
simulate "scripts/test.sh" build-dep --no-install-recommends -P pkg.velmora.devtools ./

# 1. The quick start: no display here, so the program ends at once.
weigh "the quick start (bash scripts/demo.sh, through sudo)" \
  bash -c 'su newcomer -c "timeout 120 bash scripts/demo.sh" </dev/null >quick-start.log 2>&1 || true; cat quick-start.log'
[ -x build/velmora ] || fail "demo.sh built no build/velmora"
! grep -q 'unable to initialize frontend' quick-start.log || fail "debconf had no frontend through sudo"


# 2. The README's ROM and key mapping file, as it shows them.
work=$(mktemp -d /tmp/frontdoorXXXXXX)
sed -n '/^        ld i, dot/,/^dot:/p' README.md >"$work/dot.asm"
sed -n '/^# Backspace moves left, Tab moves right$/,/^```$/p' README.md | sed '$d' >"$work/dot"
python3 tools/chip8asm.py "$work/dot.asm" "$work/dot.ch8"

# 3. The package, the light way.
weigh "the package (scripts/build-package.sh)" bash scripts/build-package.sh
# Where the package was built, the quick start has everything.
! su newcomer -c "bash scripts/build.sh" 2>&1 | grep Installing || fail "build.sh installs more after build-package.sh"
deb=$(ls build/packages/velmora_*_"$(dpkg --print-architecture)".deb)
weigh "installing it (apt-get install ./...deb)" apt-get install -y -qq "./$deb"

# What the checks below need, weighed apart: no path of the README's.
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool gcc libc6-dev libx11-dev libglib2.0-bin \
  shared-mime-info desktop-file-utils >/dev/null
# Marked as dependencies, as the scripts mark theirs: the way back removes them
# too, and gcc stays what building installed.
apt-mark auto xvfb xauth xdotool gcc libc6-dev libx11-dev libglib2.0-bin shared-mime-info desktop-file-utils >/dev/null
cc -o "$work/window-colours" tests/package/window-colours.c -lX11

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")

# The dot's column: the first white pixel's, 4 window pixels a low-resolution
# pixel, 64 to the row; window-colours gives the left-most white pixel.
column() {
  local out
  for _ in $(seq 1000); do
    out=$("$work/window-colours" "$DISPLAY" 2>/dev/null) && [ "${out##* left }" -ge 0 ] \
      && { echo $(((${out##* left } - 32) / 4)); return; }
  done
  fail "the dot never showed"
}
sed 's/else if (r >= 240 && g >= 240 && b >= 240) ++white;/else if (r >= 240 \&\& g >= 240 \&\& b >= 240) { ++white; if (left < 0 || column < left) left = column; }/;
     s/unsigned long black = 0, grey = 0, white = 0, other = 0, hash = 5381;/& int left = -1;/;
     s/hash %lx\\n", black, grey, white, other, hash);/hash %lx left %d\\n", black, grey, white, other, hash, left);/' \
  tests/package/window-colours.c >"$work/left.c"
cc -o "$work/window-colours" "$work/left.c" -lX11
(cd "$work" && exec /home/newcomer/project/build/velmora dot.ch8) 2>"$work/dot.stderr" &
dot=$!
column >/dev/null
sleep 1
xdotool mousemove 100 100
last=$(column) steps=0
start=$(date +%s%N)
xdotool keydown Tab
while [ $(($(date +%s%N) - start)) -lt 3000000000 ]; do
  now=$(column)
  steps=$((steps + (now - last + 64) % 64)) last=$now
done
xdotool keyup Tab
elapsed=$((($(date +%s%N) - start) / 1000000))
xdotool key Escape
wait $dot || fail "dot.ch8 ended with status $? on Escape"
[ ! -s "$work/dot.stderr" ] || fail "dot.ch8 wrote: $(cat "$work/dot.stderr")"
pace=$((steps * 1000 / elapsed))
echo "pace of dot.ch8 with Tab held: $steps steps in $elapsed ms, $pace a second"
[ "$pace" -ge 10 ] && [ "$pace" -le 20 ] || fail "the dot's pace is $pace steps a second, not 10 to 20"

# A ROM opened through the desktop's lookup, where no directory has a dot.
mkdir "$work/roms"
cp "$work/dot.ch8" "$work/dot" "$work/roms/"
(cd / && gio open "$work/roms/dot.ch8")
for _ in $(seq 100); do "$work/window-colours" "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
"$work/window-colours" "$DISPLAY" >/dev/null 2>&1 || fail "gio open drew no window"
xdotool key Escape
for _ in $(seq 100); do "$work/window-colours" "$DISPLAY" >/dev/null 2>&1 || break; sleep 0.1; done
echo "gio open $work/roms/dot.ch8: the window drew, and Escape ended it"
kill $xvfb


# 4. The way back.
before=$(installed)
apt-get remove -y -qq velmora >/dev/null
apt-get autoremove -y -qq >/dev/null
left=$(comm -13 <(echo "$initial") <(installed))
echo "after apt-get remove velmora and apt-get autoremove, beyond the fresh root: $(echo "$left" | grep -c .) packages:" $left
# apt keeps what a package installed by hand suggests: apt itself suggests
# dpkg-dev, which recommends build-essential.
apt-get autoremove -y -qq -o APT::AutoRemove::SuggestsImportant=false >/dev/null
left=$(comm -13 <(echo "$initial") <(installed))
echo "after apt-get autoremove -o APT::AutoRemove::SuggestsImportant=false, beyond the fresh root: $(echo "$left" | grep -c .) packages:" $left
echo "try-front-door.sh: every step passed"
