// A small client of WebKitGTK's WebDriver (WebKitWebDriver) for driving the
// application: starts the driver, opens sessions on our own executable
// (started with "--automation") and sends W3C WebDriver commands.
import { spawn } from "node:child_process";
import net from "node:net";
import path from "node:path";

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on("error", reject);
  });
}

export async function startDriver(binary, env) {
  const port = await freePort();
  const proc = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  proc.stdout.on("data", (d) => (log += d));
  proc.stderr.on("data", (d) => (log += d));
  const base = `http://127.0.0.1:${port}`;

  async function wd(method, route, body) {
    const res = await fetch(base + route, {
      method,
      headers: body ? { "content-type": "application/json" } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${route}: ${json.value?.error} ${json.value?.message}`);
    return json.value;
  }

  for (let i = 0; ; i++) {
    try {
      const s = await wd("GET", "/status");
      if (s.ready !== false) break;
    } catch {
      // not listening yet
    }
    if (i > 100) throw new Error("WebKitWebDriver did not start");
    await new Promise((r) => setTimeout(r, 100));
  }

  const driver = {
    wd,
    log: () => log,
    stop: () => proc.kill("SIGTERM"),
    async newSession() {
      const s = await wd("POST", "/session", {
        capabilities: {
          alwaysMatch: { "webkitgtk:browserOptions": { binary: path.resolve(binary), args: ["--automation"] } },
        },
      });
      await wd("POST", `/session/${s.sessionId}/timeouts`, { script: 60000, pageLoad: 30000 });
      return s.sessionId;
    },
    endSession: (id) => wd("DELETE", `/session/${id}`),
    run: (id, script, args = []) => wd("POST", `/session/${id}/execute/async`, { script, args }),
    sync: (id, script, args = []) => wd("POST", `/session/${id}/execute/sync`, { script, args }),
    /** The first element matching a CSS selector. */
    async find(id, css) {
      const el = await wd("POST", `/session/${id}/element`, { using: "css selector", value: css });
      return Object.values(el)[0];
    },
    /**
     * Clicks the first element matching a selector. The click goes to the element's centre as laid out at that
     * moment, so it first waits until the box has stayed put for a while: a panel above it that is still loading
     * would otherwise push it away and the click would land on whatever took its place. The box is read in the
     * page every 50 ms (one round trip instead of one per read) until six reads in a row agree, for 10 s at most.
     */
    async click(id, css) {
      await driver.run(
        id,
        `const [css, done] = arguments;
        const box = () => {
          const r = document.querySelector(css)?.getBoundingClientRect();
          return r ? [r.x, r.y, r.width, r.height].join() : null;
        };
        const end = Date.now() + 10000;
        let last = null;
        let still = 0;
        const read = () => {
          const now = box();
          still = now !== null && now === last ? still + 1 : 0;
          last = now;
          if (still >= 6 || Date.now() >= end) done(null);
          else setTimeout(read, 50);
        };
        read();`,
        [css],
      );
      // Something passing over the element at that moment (a banner sliding in on a loaded machine) takes the
      // click: try again for a few seconds, as a user would, before calling it covered.
      for (let tries = 1; ; tries++) {
        const el = await driver.find(id, css);
        try {
          await wd("POST", `/session/${id}/element/${el}/click`, {});
          return;
        } catch (error) {
          if (tries >= 10 || !/element click intercepted/.test(String(error))) throw error;
          await new Promise((r) => setTimeout(r, 300));
        }
      }
    },
    /** Types text into an element as keystrokes. */
    async type(id, css, text) {
      const el = await driver.find(id, css);
      await wd("POST", `/session/${id}/element/${el}/value`, { text });
    },
    /**
     * Waits until a script (a function body) answers true, for `ms` at most. The script is tried every 20 ms inside
     * the page, a couple of seconds per round trip: a round trip every 20 ms through the driver, the application
     * and the web process kept them busy for as long as a test waited. A script that throws ends the wait with
     * its error.
     */
    async waitFor(id, script, what, ms = 20000) {
      const end = Date.now() + ms;
      while (Date.now() < end) {
        const r = await driver.run(
          id,
          `const [slice, done] = arguments;
          const check = () => {
            ${script}
          };
          const stop = Date.now() + slice;
          const poll = () => {
            let answer;
            try {
              answer = check();
            } catch (e) {
              done({ error: String(e) });
              return;
            }
            Promise.resolve(answer).then(
              (ok) => (ok ? done({ ok: true }) : Date.now() >= stop ? done({ ok: false }) : setTimeout(poll, 20)),
              (e) => done({ error: String(e) }),
            );
          };
          poll();`,
          [Math.max(0, Math.min(end - Date.now(), 2000))],
        );
        if (r?.error) throw new Error(`javascript error while waiting for ${what}: ${r.error}`);
        if (r?.ok) return;
      }
      throw new Error(`timed out waiting for ${what}`);
    },
  };
  return driver;
}
