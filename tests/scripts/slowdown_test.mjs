// The hang guards' factor for the window harness, Vitest and the benchmarks (scripts/slowdown.mjs), read from files
// each test writes: the load average and the machine's processor time.
//   node --test tests/scripts/slowdown_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterEach, beforeEach, describe, it } from "node:test";
import { hangGuard, machineSlowdown, patience, slowdown } from "../../scripts/slowdown.mjs";

const cores = os.cpus().length;
let dir = "";
const loadavg = () => path.join(dir, "loadavg");
const stat = () => path.join(dir, "stat");
/** A load of `perCore` times the machine's cores, over the last minute and the last five. */
const load = (perCore) => fs.writeFileSync(loadavg(), `${perCore * cores} ${perCore * cores} 0.00 1/100 4242\n`);
/** Processor time spent since the machine started, `stolen` of it taken by the host. */
const cpu = (all, stolen) =>
  fs.writeFileSync(stat(), `cpu  ${all - stolen} 0 0 0 0 0 0 ${stolen} 0 0\ncpu0 1 0 0 0 0 0 0 0 0 0\n`);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const saved = {};

beforeEach(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "lumarro-slowdown-"));
  load(0);
  cpu(1000, 0);
  for (const name of ["LUMARRO_TEST_SLOWDOWN", "LUMARRO_TEST_LOADAVG", "LUMARRO_TEST_PROCSTAT"]) saved[name] = process.env[name];
  Object.assign(process.env, { LUMARRO_TEST_SLOWDOWN: "1", LUMARRO_TEST_LOADAVG: loadavg(), LUMARRO_TEST_PROCSTAT: stat() });
});
afterEach(() => {
  for (const [name, value] of Object.entries(saved)) {
    if (value === undefined) delete process.env[name];
    else process.env[name] = value;
  }
  fs.rmSync(dir, { recursive: true, force: true });
});

describe("the hang guards' factor follows the machine", () => {
  it("is 1 plus the load per core, over the share of time the host leaves", () => {
    for (const [load1, load5, n, stolen, factor] of [
      [0.08, 0.05, 8, 0, 1],
      [1.6, 1, 8, 0, 1], // under 1.25: as quiet
      [2, 0, 8, 0, 1.3], // 1.25, to a tenth
      [24, 8, 8, 0, 4], // the 1-minute load when it is the larger
      [8, 24, 8, 0, 4], // the 5-minute load when it is the larger
      [46, 30, 8, 0, 6.8], // the load that came fifteen minutes into a run
      [0, 0, 8, 0.5, 2], // no load, half the time stolen by the host
      [8, 8, 8, 0.5, 4],
      [0, 0, 8, 0.99, 10], // the stolen share counts up to 0.9
      [-3, NaN, 8, -0.5, 1], // nonsense readings
      [3, 0, 0, 0, 4], // no core counted: one
    ])
      assert.equal(machineSlowdown(load1, load5, n, stolen), factor, `${load1} ${load5} on ${n}, stolen ${stolen}`);
  });

  it("is read when each guard starts, never below the run's start", () => {
    assert.equal(slowdown(), 1);
    assert.equal(patience(10_000), 10_000);
    // Load that arrives after the run started stretches the next guard.
    load(2);
    assert.equal(patience(10_000), 30_000);
    // A run that started busy keeps its factor; an unreadable one counts as 1, and so do unreadable files.
    load(0.5);
    process.env.LUMARRO_TEST_SLOWDOWN = "4.5";
    assert.equal(slowdown(), 4.5);
    for (const unreadable of ["", "fast", "0.2", "-3"]) {
      process.env.LUMARRO_TEST_SLOWDOWN = unreadable;
      assert.equal(slowdown(), 1.5, unreadable);
    }
    process.env.LUMARRO_TEST_LOADAVG = path.join(dir, "missing");
    process.env.LUMARRO_TEST_PROCSTAT = path.join(dir, "missing");
    assert.equal(slowdown(), 1);
  });

  it("counts the time the host stole since the last reading", async () => {
    cpu(100_000, 40);
    // A reading within a tenth of a second of the last one (another test's) would give the last one's share.
    await pause(150);
    slowdown();
    // Half the processor time since then was stolen: things take twice as long, with no load to show it.
    cpu(101_000, 540);
    await pause(150);
    assert.equal(slowdown(), 2);
    cpu(102_000, 540);
    await pause(150);
    assert.equal(slowdown(), 1);
  });

  it("moves a long wait's end later when the load rises during it, never earlier", async () => {
    const guard = hangGuard(400);
    assert.equal(guard.limit, 400);
    load(9);
    await pause(1050);
    assert.equal(guard.passed(), false);
    assert.equal(guard.limit, 4000);
    load(0);
    await pause(1050);
    assert.equal(guard.passed(), false);
    assert.equal(guard.limit, 4000);
    while (!guard.passed()) await pause(100);
    // A guard reaching its end reads the factor then: the load arriving just before still counts.
    const short = hangGuard(300);
    await pause(200);
    load(9);
    await pause(200);
    assert.equal(short.passed(), false);
    assert.equal(short.limit, 3000);
  });
});
