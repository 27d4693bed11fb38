// Cold start to first paint: the time from asking WebKit's WebDriver to start
// the application until the page has painted its first content, and until the
// Dashboard shows the library answered by the native side. Each run starts
// the application afresh with empty data folders.
//   node bench/startup/startup.mjs <lumarro binary> [runs]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startDriver } from "../../tests/window/webdriver.mjs";

const [binary, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
const results = [];

for (let i = 0; i < runs; i++) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "lumarro-bench-"));
  const env = { ...process.env, XDG_DATA_HOME: path.join(scratch, "data"), XDG_STATE_HOME: path.join(scratch, "state") };
  const driver = await startDriver(binary, env);
  try {
    const t0 = Date.now();
    const id = await driver.newSession();
    await driver.waitFor(id, `return document.querySelector('[data-screen="dashboard"]')?.dataset.library === 'yes'`, "the first screen");
    const ready = Date.now();
    const paint = await driver.sync(id, `
      const p = performance.getEntriesByType("paint").find(e => e.name === "first-contentful-paint");
      return p ? performance.timeOrigin + p.startTime : null;`);
    results.push({ firstPaint: paint ? paint - t0 : null, ready: ready - t0 });
    await driver.endSession(id).catch(() => {});
  } finally {
    driver.stop();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

const median = (xs) => {
  const v = xs.filter((x) => x !== null).sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : null;
};
for (const [i, r] of results.entries())
  console.log(`run ${i + 1}: first paint ${r.firstPaint === null ? "n/a" : Math.round(r.firstPaint) + " ms"}, first screen ready ${r.ready} ms`);
const fp = median(results.map((r) => r.firstPaint));
console.log(`median first paint: ${fp === null ? "n/a" : Math.round(fp) + " ms"} (target: under 1000 ms)`);
console.log(`median first screen ready: ${median(results.map((r) => r.ready))} ms`);
