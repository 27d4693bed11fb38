# Shared by the benchmark scripts (sourced): the quick mode and the table row.
#
# `--quick` as a script's first argument (or BENCH_QUICK=1) runs it once on a
# tiny input: seconds, no figure checked; scripts/test.d/bench.sh runs every
# script so. bench/run runs them in full and gathers their rows into one table.

BENCH_QUICK=${BENCH_QUICK:-0}
if [ "${1:-}" = --quick ]; then
  BENCH_QUICK=1
  shift
fi
export BENCH_QUICK

# Prints one row of the benchmark table:
#   bench_row WHAT FIGURE UNIT REFERENCE-NAME REFERENCE-VALUE
# with the ratio figure / reference and the machine's cores and load average.
bench_row() {
  local what=$1 figure=$2 unit=$3 ref_name=$4 ref=$5
  printf '| %s | %s %s | %s %s %s | %s | %s cores, load %s |\n' "$what" "$figure" "$unit" "$ref_name" "$ref" "$unit" \
    "$(awk -v a="$figure" -v b="$ref" 'BEGIN {if (b + 0 == 0) print "n/a"; else printf "%.2f", a / b}')" \
    "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
}

# Rows from an interface benchmark's lines "WHAT: N ms (target M ms)" on
# standard input (the lines pass through).
target_rows() {
  local prefix=$1 line
  local rows=()
  while IFS= read -r line; do
    echo "$line"
    if [[ $line =~ ^(.*[^ ]):\ ([0-9.]+)\ ms\ \(target\ ([0-9.]+)\ ms\) ]]; then
      rows+=("$(bench_row "$prefix${BASH_REMATCH[1]}: processor time" "${BASH_REMATCH[2]}" ms target "${BASH_REMATCH[3]}")")
    fi
  done
  [ ${#rows[@]} -gt 0 ] || return 1
  printf '%s\n' "${rows[@]}"
}

# Runs interface benchmarks (a folder of bench/) on one core through Vitest
# and prints their rows.
ui_bench() {
  local folder=$1 prefix=$2
  (cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
    taskset -c 0 npx vitest run --config vitest.bench.config.ts --reporter=verbose "bench/$folder") 2>&1 |
    target_rows "$prefix"
  local status=("${PIPESTATUS[@]}")
  [ "${status[0]}" = 0 ] && [ "${status[1]}" = 0 ]
}

# Runs the Vitest benchmarks of one folder of bench/ (its *.bench.ts) on one core and prints one line
# "group<TAB>name<TAB>median ms" per measurement; Vitest's own output goes to standard error.
vitest_medians() {
  local folder=$1
  local report=$PWD/build/bench-logs/$folder.json
  mkdir -p build/bench-logs
  rm -f "$report"
  (cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
    taskset -c 0 npx vitest bench --run --outputJson "$report" "bench/$folder/") >&2 || return 1
  node -e '
    const r = require(process.argv[1]);
    for (const f of r.files) for (const g of f.groups) for (const b of g.benchmarks)
      console.log([g.fullName.split(" > ").pop(), b.name, b.median.toFixed(1)].join("\t"));
  ' "$report"
}
