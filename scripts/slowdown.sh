# Sourced by scripts/test and by its suites: every time limit of the tests is a
# hang guard, never a measure of speed, stretched by one factor so that a busy
# machine gives a slow pass rather than a red run.
#
# LUMARRO_TEST_SLOWDOWN is that factor (at least 1). When the caller has not
# set it, it is 1 plus the load per core that the machine carries before the
# tests start (the larger of the 1- and 5-minute load averages over every core
# of the machine, not only those the run may use), rounded to a tenth and
# taken as 1 below 1.25. The native tests (support/slowdown.hpp), the window
# harness, Vitest and the suites' own limits read it.
#
#   hang_guard SECONDS   prints SECONDS stretched by the factor, in whole seconds
if [ -z "${LUMARRO_TEST_SLOWDOWN:-}" ]; then
  LUMARRO_TEST_SLOWDOWN=$(awk -v cores="$(getconf _NPROCESSORS_ONLN 2>/dev/null || nproc)" '
    { load = ($1 > $2 ? $1 : $2) / (cores > 0 ? cores : 1); f = 1 + load
      printf "%.1f", f < 1.25 ? 1 : f }' /proc/loadavg 2>/dev/null)
  LUMARRO_TEST_SLOWDOWN=${LUMARRO_TEST_SLOWDOWN:-1}
fi
export LUMARRO_TEST_SLOWDOWN

hang_guard() {
  awk -v s="$1" -v f="$LUMARRO_TEST_SLOWDOWN" 'BEGIN { f += 0; if (f < 1) f = 1; printf "%d", s * f + 0.5 }'
}
