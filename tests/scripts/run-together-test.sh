#!/usr/bin/env bash
# run_together's lanes (scripts/lib.sh): each lane's ending reported as what
# it was, however close together lanes end, and a failure stopping the rest
# at once. Run from anywhere; exits 1 on the first case that fails.
source "$(dirname "$0")/../../scripts/lib.sh"
set +e

failures=0
# expect NAME STATUS PATTERN... -- LANE...: run_together on the lanes, in a
# subshell, must end with STATUS and print every PATTERN (grep -E), and never
# "no such job" or an unbound variable.
expect() {
  local name=$1 want=$2 patterns=() output status pattern
  shift 2
  while [ "$1" != -- ]; do patterns+=("$1"); shift; done
  shift
  output=$( (run_together "$@") 2>&1 )
  status=$?
  local bad=()
  [ "$status" = "$want" ] || bad+=("status $status, not $want")
  for pattern in "${patterns[@]}"; do
    grep -qE -- "$pattern" <<<"$output" || bad+=("no line matching '$pattern'")
  done
  ! grep -qE 'no such job|unbound variable' <<<"$output" || bad+=("bash lost a lane")
  if [ ${#bad[@]} -eq 0 ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: ${bad[*]}"
    printf '%s\n' "$output" | sed 's/^/     | /'
    failures=$((failures + 1))
  fi
}

expect "lanes that end together all pass" 0 \
  'done in [0-9]+ s: true$' 'done in [0-9]+ s: exit 0$' 'done in [0-9]+ s: : third$' -- \
  true 'exit 0' ': third'
expect "lanes that end together, one failing" 1 \
  'failed after [0-9]+ s \(status 5\): exit 5$' -- \
  true 'exit 5' true
expect "a lane that ended beside others is not reported as stopped" 1 \
  'done in [0-9]+ s: : quick$' 'failed after [0-9]+ s \(status 4\): sleep 1; exit 4$' -- \
  'sleep 1; exit 4' ': quick' true

# A failure stops a long lane at once: run_together ends well before it
# would, and leaves none of its processes.
marker=velmora-lane-$$-$RANDOM
start=$(date +%s)
expect "a failure stops the lanes still running" 1 \
  'failed after [0-9]+ s \(status 3\): sleep 0.2; exit 3$' "stopped, as another lane failed: exec -a $marker sleep 60$" -- \
  "exec -a $marker sleep 60" 'sleep 0.2; exit 3'
took=$(($(date +%s) - start))
left=$(pgrep -f -- "$marker" || true)
if [ "$took" -lt 30 ] && [ -z "$left" ]; then
  echo "ok   the stopped lane went at once (${took} s) and left nothing"
else
  echo "FAIL the stopped lane: run_together took ${took} s, left: ${left:-nothing}"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
