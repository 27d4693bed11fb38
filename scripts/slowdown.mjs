// The hang guards' factor for the window harness, Vitest and the benchmarks, by the rule of scripts/slowdown.sh:
// every time limit of the tests is a hang guard, never a measure of speed, stretched by a factor read when the guard
// starts: the larger of LUMARRO_TEST_SLOWDOWN (the factor when the run started, at least 1) and the machine's factor
// then, 1 plus the load per core (the larger of the 1- and 5-minute load averages over every online core) divided by
// the share of processor time that the machine's host leaves it (1 less the share it stole over the last fraction of
// a second), taken as 1 below 1.25. LUMARRO_TEST_LOADAVG and LUMARRO_TEST_PROCSTAT name other files to read than
// /proc/loadavg and /proc/stat.
import fs from "node:fs";
import os from "node:os";

/** The factor given when the run started: at least 1. */
function startFactor() {
  const given = Number(process.env.LUMARRO_TEST_SLOWDOWN);
  return Number.isFinite(given) && given >= 1 ? Math.min(given, 1000) : 1;
}

const read = (variable, otherwise) => {
  try {
    return fs.readFileSync(process.env[variable] || otherwise, "utf8");
  } catch {
    return "";
  }
};

/** The processor time of the machine (user to steal, in ticks) and the part of it the host stole. */
function cpuTimes() {
  const line = read("LUMARRO_TEST_PROCSTAT", "/proc/stat")
    .split("\n")
    .find((l) => l.startsWith("cpu "));
  if (!line) return null;
  const fields = line.trim().split(/\s+/).slice(1, 9).map(Number);
  return { all: fields.reduce((a, b) => a + (b || 0), 0), stolen: fields[7] || 0 };
}

const sleep = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

let last = null;
let share = 0;
/**
 * The share of the processor time stolen lately: over the time since the last reading when that is between a tenth
 * of a second and a minute old, else over a tenth of a second from now. A host that has stolen nothing since the
 * machine started (bare metal, or a host that does not report it) costs no wait: the share is none.
 */
function stolenShare() {
  const now = performance.now();
  if (last && now - last.at < 100) return share;
  let current = cpuTimes();
  if (!current) return (share = 0);
  let before = current;
  if (last && now - last.at <= 60000) {
    before = last.times;
  } else if (current.stolen > 0) {
    sleep(100);
    current = cpuTimes() ?? before;
  }
  const spent = current.all - before.all;
  share = spent > 0 ? Math.min(0.9, Math.max(0, (current.stolen - before.stolen) / spent)) : 0;
  last = { at: performance.now(), times: current };
  return share;
}

/** The machine's factor from its readings: the 1- and 5-minute load averages over `cores` cores, the stolen share. */
export function machineSlowdown(load1, load5, cores, stolen) {
  const load = Math.max(load1 || 0, load5 || 0, 0) / Math.max(cores || 1, 1);
  const f = (1 + load) / (1 - Math.min(0.9, Math.max(0, stolen || 0)));
  return f < 1.25 ? 1 : Math.round(f * 10) / 10;
}

/** The factor now: at least 1, and never below LUMARRO_TEST_SLOWDOWN's. */
export function slowdown() {
  const [load1, load5] = read("LUMARRO_TEST_LOADAVG", "/proc/loadavg").split(/\s+/).map(Number);
  // Every online core, not only those this process may run on.
  const cores = os.cpus().length;
  return Math.min(1000, Math.max(startFactor(), machineSlowdown(load1, load5, cores, stolenShare())));
}

/** A time limit of `ms` on a quiet machine, stretched by the factor now. */
export const patience = (ms) => Math.round(ms * slowdown());

/**
 * A hang guard that goes on following the machine while it runs: its limit is `ms` stretched by the factor when it
 * starts, and moves later (never earlier) whenever the factor, read again at most once a second and when the limit
 * is reached, has grown.
 */
export function hangGuard(ms) {
  const started = Date.now();
  let readAt = started;
  let limit = patience(ms);
  const follow = () => {
    const now = Date.now();
    if (now - readAt < 1000 && now - started < limit) return;
    readAt = now;
    limit = Math.max(limit, patience(ms));
  };
  return {
    /** Whether the guard's time has passed (reads the factor again first). */
    passed() {
      follow();
      return Date.now() - started >= limit;
    },
    /** The time left in ms, at most `slice`. */
    left(slice = Infinity) {
      return Math.max(0, Math.min(started + limit - Date.now(), slice));
    },
    /** The limit so far in ms, stretched. */
    get limit() {
      return limit;
    },
  };
}
