#!/usr/bin/env bash
# The suites' hang guards (scripts/slowdown.sh), read from a load average file
# the test writes: a guard is stretched by the load when it starts, never below
# the run's start, and a guarded command's guard moves later when the load
# rises while it runs, and still ends a command that hangs.
# Usage: slowdown_test.sh <source folder>
set -u
cd "$1" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
cores=$(getconf _NPROCESSORS_ONLN)
# A load of $1 times the cores, over the last minute and the last five.
load() { awk -v l="$1" -v c="$cores" 'BEGIN { printf "%s %s 0.00 1/100 4242\n", l * c, l * c }' >"$scratch/loadavg"; }
printf 'cpu  1000 0 0 0 0 0 0 0 0 0\n' >"$scratch/stat"
load 0
export LUMARRO_TEST_SLOWDOWN=1 LUMARRO_TEST_LOADAVG=$scratch/loadavg LUMARRO_TEST_PROCSTAT=$scratch/stat HANG_GUARD_POLL=0.2
. scripts/slowdown.sh

[ "$(hang_guard 10)" = 10 ] || fail "a quiet machine stretches 10 s to $(hang_guard 10)"
load 2
[ "$(machine_slowdown)" = 3.0 ] || fail "a load of two per core reads as $(machine_slowdown)"
[ "$(hang_guard 10)" = 30 ] || fail "load that came after the start stretches 10 s to $(hang_guard 10)"
load 0.5
[ "$(LUMARRO_TEST_SLOWDOWN=4.5 hang_guard 10)" = 45 ] || fail "the run's start factor is no floor"
[ "$(LUMARRO_TEST_SLOWDOWN=fast hang_guard 10)" = 15 ] || fail "an unreadable start factor counts"
[ "$(LUMARRO_TEST_LOADAVG=$scratch/missing LUMARRO_TEST_PROCSTAT=$scratch/missing hang_guard 10)" = 10 ] ||
  fail "unreadable files are not a quiet machine"

# A command that takes 30 s under a guard of 1 s: ended on a quiet machine, with the status of `timeout`...
load 0
hang_guarded 1 sleep 30 2>"$scratch/said"
status=$?
[ "$status" = 124 ] || fail "a command past its guard ends with $status"
grep -q 'stopped after' "$scratch/said" || fail "the guard did not say it stopped the command: $(cat "$scratch/said")"
# ...let go on when the load rises while it runs, though it started quiet (the command raises it at once and
# ends 6 s later, past the 3 s its guard had at the start)...
hang_guarded 3 bash -c "$(declare -f load); cores=$cores scratch=$scratch; load 9; sleep 6" ||
  fail "the guard did not follow the load that came while it ran"
# ...and its own status and input otherwise.
load 0
[ "$(echo given | hang_guarded 5 cat)" = given ] || fail "the command lost its input"
hang_guarded 5 sh -c 'exit 3'
[ $? = 3 ] || fail "the command's status was lost"

[ "$failed" = 0 ] && echo "ok"
exit "$failed"
