# Sourced by scripts/test and by its suites: every time limit of the tests is a
# hang guard, never a measure of speed, stretched by a factor that follows the
# machine, so that a busy machine gives a slow pass rather than a red run.
#
# The factor of a guard is read when the guard starts: the larger of
# LUMARRO_TEST_SLOWDOWN (the factor when the run started, at least 1) and the
# machine's factor then. The machine's factor is 1 plus the load per core (the
# larger of the 1- and 5-minute load averages over every online core, not only
# those the run may use), divided by the share of processor time that the
# machine's host leaves it (1 less the share stolen over the last fraction of a
# second: a machine slowed by its host shows no load), rounded to a tenth and
# taken as 1 below 1.25. The same rule is read by the native tests
# (tests/support/slowdown.hpp) and by the window harness, Vitest and the
# benchmarks (scripts/slowdown.mjs). LUMARRO_TEST_LOADAVG and
# LUMARRO_TEST_PROCSTAT name other files to read than /proc/loadavg and
# /proc/stat (for the tests of the rule).
#
#   machine_slowdown     prints the machine's factor now
#   hang_guard SECONDS   prints SECONDS stretched by the factor now, in whole seconds
#   hang_guarded SECONDS COMMAND...
#                        runs COMMAND as `timeout` would (its status, or 124 when
#                        the guard ended it), under a guard of SECONDS that is read
#                        again every few seconds and moves later, never earlier,
#                        when the machine has got busier
machine_slowdown() {
  local stat=${LUMARRO_TEST_PROCSTAT:-/proc/stat} load1=0 load5=0 before after
  read -r load1 load5 _ 2>/dev/null <"${LUMARRO_TEST_LOADAVG:-/proc/loadavg}" || true
  # The stolen share is measured over a tenth of a second, unless the host has stolen no time at all since the
  # machine started (bare metal, or a host that does not report it): then it is none, without the wait.
  before=$(grep -m1 '^cpu ' "$stat" 2>/dev/null)
  after=$before
  if awk '{ exit !($9 > 0) }' <<<"$before"; then
    sleep 0.1
    after=$(grep -m1 '^cpu ' "$stat" 2>/dev/null)
  fi
  awk -v cores="$(getconf _NPROCESSORS_ONLN 2>/dev/null || nproc)" -v load1="$load1" -v load5="$load5" \
    -v before="$before" -v after="$after" '
    # The processor time of a "cpu" line of /proc/stat (user to steal) and the share of it stolen.
    function all(line,   f, n, i, t) { n = split(line, f, " "); for (i = 2; i <= 9 && i <= n; i++) t += f[i]; return t }
    function stolen(line,   f) { split(line, f, " "); return f[9] + 0 }
    BEGIN {
      load = (load1 + 0 > load5 + 0 ? load1 : load5) / (cores > 0 ? cores : 1)
      if (load < 0) load = 0
      spent = all(after) - all(before)
      share = spent > 0 ? (stolen(after) - stolen(before)) / spent : 0
      if (share < 0) share = 0
      if (share > 0.9) share = 0.9
      f = (1 + load) / (1 - share)
      printf "%.1f", f < 1.25 ? 1 : f
    }'
}

if [ -z "${LUMARRO_TEST_SLOWDOWN:-}" ]; then
  LUMARRO_TEST_SLOWDOWN=$(machine_slowdown)
fi
export LUMARRO_TEST_SLOWDOWN

hang_guard() {
  awk -v s="$1" -v f="$LUMARRO_TEST_SLOWDOWN" -v m="$(machine_slowdown)" 'BEGIN {
    f += 0; m += 0; if (f < 1) f = 1; if (f > 1000) f = 1000; if (m > f) f = m
    printf "%d", s * f + 0.5 }'
}

hang_guarded() {
  local quiet=$1 fired pid watcher status
  shift
  fired=$(mktemp)
  # `timeout` with no limit of its own runs the command in a process group of its own, passes a signal it is sent
  # on to the whole group and, 30 s later, kills what is left. The command keeps the caller's standard input.
  timeout -k 30 0 "$@" <&0 &
  pid=$!
  _hang_guard_watch "$pid" "$quiet" "$fired" </dev/null >/dev/null 2>&1 &
  watcher=$!
  wait "$pid"
  status=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  if [ -s "$fired" ]; then
    echo "hang guard: $1 stopped after $(cat "$fired") s (a guard of $quiet s on a quiet machine)" >&2
    status=124
  fi
  rm -f "$fired"
  return "$status"
}

# Ends process $1 once the guard of $2 seconds, read again every HANG_GUARD_POLL seconds (5), has passed, and
# writes the seconds it allowed to $3.
_hang_guard_watch() {
  local pid=$1 quiet=$2 fired=$3 started limit now
  started=$(_hang_guard_ms)
  limit=$(hang_guard "$quiet")
  while kill -0 "$pid" 2>/dev/null; do
    sleep "${HANG_GUARD_POLL:-5}"
    now=$(hang_guard "$quiet")
    [ "$now" -gt "$limit" ] && limit=$now
    if [ $(($(_hang_guard_ms) - started)) -ge $((limit * 1000)) ]; then
      echo "$limit" >"$fired"
      kill -TERM "$pid" 2>/dev/null
      return
    fi
  done
}
# The milliseconds of the clock (bash's own, whichever decimal sign the locale writes; date's before bash 5).
_hang_guard_ms() {
  if [ -n "${EPOCHREALTIME:-}" ]; then
    local now=${EPOCHREALTIME//[.,]/}
    echo $((now / 1000))
  else
    date +%s%3N
  fi
}
export -f machine_slowdown hang_guard hang_guarded _hang_guard_watch _hang_guard_ms
