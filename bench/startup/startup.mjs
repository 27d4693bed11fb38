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
    // The page's own paint timing when the engine records it (WebKitGTK
    // gave none in our runs under automation), else the first animation frame
    // after the page shows content (a bound from above: the page may have
    // painted it a frame earlier).
    const paint = await driver.run(id, `
      const done = arguments[arguments.length - 1];
      const p = performance.getEntriesByType("paint").find(e => e.name === "first-contentful-paint");
      if (p) return done(performance.timeOrigin + p.startTime);
      const shown = () => document.body && document.body.innerText.trim().length > 0;
      (function wait() {
        if (shown()) requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
        else setTimeout(wait, 2);
      })();`);
    await driver.waitFor(id, `return document.querySelector('[data-screen="dashboard"]')?.dataset.library === 'yes'`, "the first screen");
    const ready = Date.now();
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
const spread = (xs) => {
  const v = xs.filter((x) => x !== null).sort((a, b) => a - b);
  return v.length ? `${Math.round(median(v))} ms (${Math.round(v[0])}-${Math.round(v[v.length - 1])})` : "n/a";
};
const load = `${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(2)}`;
console.log(`| cold start to first paint | ${spread(results.map((r) => r.firstPaint))} | target 1000 ms | ${fp === null ? "n/a" : (fp / 1000).toFixed(2)} | ${load} |`);
console.log(`| cold start to the first screen ready | ${spread(results.map((r) => r.ready))} | target 1000 ms | ${(median(results.map((r) => r.ready)) / 1000).toFixed(2)} | ${load} |`);
