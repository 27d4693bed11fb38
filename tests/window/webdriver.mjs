// A small client of WebKitGTK's WebDriver (WebKitWebDriver) for driving the
// application: starts the driver, opens sessions on our own executable
// (started with "--automation") and sends W3C WebDriver commands.
import { spawn } from "node:child_process";
import net from "node:net";
import path from "node:path";

/**
 * The factor by which every time limit of the window tests is stretched: LUMARRO_TEST_SLOWDOWN, at least 1, which
 * scripts/test raises when the machine is busy (scripts/slowdown.sh). Each limit is a hang guard, never a measure
 * of speed: a slow machine gives a slow pass.
 */
export const slowdown = Math.max(1, Number(process.env.LUMARRO_TEST_SLOWDOWN) || 1);

/** A time limit of `ms` on a quiet machine, stretched by the slowdown factor. */
export const patience = (ms) => Math.round(ms * slowdown);

/**
 * Waits in the page until the element `locator` ({ css } or { xpath }) finds is the one a click at its centre would
 * reach, as a user waits for a screen to settle: for six reads in a row (50 ms apart) the element under the centre
 * of its visible part is the element itself or one inside it (not a dialog, a banner or an overlay over it), and
 * that centre has stayed within a quarter of the element's smaller side of where it stood at the first of them (a
 * panel above it that is still loading would otherwise push it away; a layout that still shifts it by a pixel or
 * two leaves it under the pointer). Answers null when it is, or what stops the click when the time (ms) is up
 * (an element under the pointer that moved just then is first given six more reads to stand still).
 */
const SETTLED = `
  const [locator, ms, done] = arguments;
  const find = () => locator.css ? document.querySelector(locator.css)
    : document.evaluate(locator.xpath, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
  const describe = (n) => {
    if (!n) return "nothing (the point is outside the window)";
    const classes = typeof n.className === "string" ? n.className.split(/\\s+/).filter(Boolean).slice(0, 3) : [];
    const owner = n.closest('[role="dialog"], dialog, [id]');
    const text = (n.textContent || "").trim().replace(/\\s+/g, " ").slice(0, 60);
    return n.tagName.toLowerCase() + (n.id ? "#" + n.id : "") + classes.map((c) => "." + c).join("") +
      (text ? " " + JSON.stringify(text) : "") + (owner && owner !== n ? " inside " + owner.tagName.toLowerCase() +
      (owner.id ? "#" + owner.id : "") + (owner.getAttribute("role") ? "[role=" + owner.getAttribute("role") + "]" : "") : "");
  };
  const end = Date.now() + ms;
  let anchor = null;
  let still = 0;
  // Reads made after the time is up: an element that moved once just before then (a scroll bar appearing as the
  // page fills) is given the reads it needs to show it stands still, while one that goes on moving still fails.
  let late = 0;
  // The last boxes it stood in, for a failure to say how it moves (back and forth, or on and on).
  const boxes = [];
  let why = "no element matches";
  let centred = false;
  const read = () => {
    const el = find();
    let box = null;
    let centre = null;
    let onTop = false;
    if (el) {
      let r = el.getBoundingClientRect();
      if (r.bottom <= 0 || r.top >= innerHeight || r.right <= 0 || r.left >= innerWidth) {
        el.scrollIntoView({ block: "end", inline: "nearest" });
        r = el.getBoundingClientRect();
      }
      box = [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 10) / 10).join();
      centre = { x: r.x + r.width / 2, y: r.y + r.height / 2, reach: Math.min(r.width, r.height) / 4 };
      const x = (Math.max(r.left, 0) + Math.min(r.right, innerWidth)) / 2;
      const y = (Math.max(r.top, 0) + Math.min(r.bottom, innerHeight)) / 2;
      const hit = r.width > 0 && r.height > 0 ? document.elementFromPoint(x, y) : null;
      onTop = !!hit && (hit === el || el.contains(hit));
      // Covered where it stands (under a sticky footer, or clipped by a scrolling dialog): a user scrolls it to
      // the middle of its view first, once.
      if (!onTop && hit && !centred) {
        centred = true;
        el.scrollIntoView({ block: "center", inline: "nearest" });
      }
      if (boxes.at(-1) !== box && boxes.push(box) > 4) boxes.shift();
      why = r.width === 0 || r.height === 0 ? "it has no size" : onTop
        ? "it is still moving (x, y, width, height: " + boxes.join(" then ") + ")" : "it is covered by " + describe(hit);
    }
    const kept = centre && onTop && anchor &&
      Math.hypot(centre.x - anchor.x, centre.y - anchor.y) <= Math.min(centre.reach, anchor.reach);
    if (kept) still++;
    else {
      anchor = onTop ? centre : null;
      still = 0;
    }
    if (still >= 6) done(null);
    else if (Date.now() >= end && (!onTop || ++late > 7)) done(why);
    else setTimeout(read, 50);
  };
  read();`;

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

  // A command the driver never answers ends in fetch's own "fetch failed"; the error then names the command, what
  // it sent and the cause (the headers time-out, a refused connection), and the driver's last words.
  async function wd(method, route, body) {
    let res;
    try {
      res = await fetch(base + route, {
        method,
        headers: body ? { "content-type": "application/json" } : {},
        body: body ? JSON.stringify(body) : undefined,
      });
    } catch (e) {
      const cause = e?.cause ? ` (${e.cause.code ?? e.cause.name ?? ""} ${e.cause.message ?? ""})`.replace(/ +\)/, ")") : "";
      const sent = body ? ` ${JSON.stringify(body).slice(0, 160)}` : "";
      const tail = log.trim().split("\n").slice(-5).join(" | ");
      throw new Error(`${method} ${route}${sent}: ${e?.message ?? e}${cause}${tail ? `; the driver said: ${tail}` : ""}`);
    }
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
    if (i > patience(10000) / 100) throw new Error("WebKitWebDriver did not start");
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
      await wd("POST", `/session/${s.sessionId}/timeouts`, { script: patience(60000), pageLoad: patience(30000) });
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
     * Clicks the first element matching a CSS selector (or, given { xpath }, an XPath) as a user would: once the
     * screen has settled and the element is the one under the pointer (see SETTLED), for 10 s at most (stretched by
     * the slowdown factor). An element that something else still covers then fails the click with what covers it.
     */
    async click(id, css) {
      const locator = typeof css === "string" ? { css } : css;
      const what = locator.css ?? locator.xpath;
      // Something that passes over the element between that check and the click (a banner sliding in) takes the
      // click, and an element drawn again or moved by a late layout (a video's size arriving) is no longer where
      // the driver looks: the screen is let settle again, twice at most.
      for (let tries = 1; ; tries++) {
        const why = await driver.settle(id, locator);
        if (why) throw new Error(`cannot click ${what}: ${why}`);
        const el = locator.css
          ? await driver.find(id, locator.css)
          : Object.values(await wd("POST", `/session/${id}/element`, { using: "xpath", value: locator.xpath }))[0];
        try {
          await wd("POST", `/session/${id}/element/${el}/click`, {});
          return;
        } catch (error) {
          if (tries >= 3 || !/element click intercepted|element not interactable|stale element/.test(String(error))) throw error;
        }
      }
    },
    /**
     * Waits until the element `locator` ({ css } or { xpath }) finds has settled under the pointer (see SETTLED),
     * for `ms` at most (stretched by the slowdown factor); answers null, or what stops a click on it.
     */
    settle: (id, locator, ms = 10000) => driver.run(id, SETTLED, [locator, patience(ms)]),
    /** Types text into an element as keystrokes. */
    async type(id, css, text) {
      const el = await driver.find(id, css);
      await wd("POST", `/session/${id}/element/${el}/value`, { text });
    },
    /**
     * Waits until a script (a function body) answers true, for `ms` at most. The script is tried every 20 ms inside
     * the page, a couple of seconds per round trip: a round trip every 20 ms through the driver, the application
     * and the web process kept them busy for as long as a test waited. A script that throws ends the wait with
     * its error. `ms` is the limit on a quiet machine, stretched by the slowdown factor.
     */
    async waitFor(id, script, what, ms = 60000) {
      const end = Date.now() + patience(ms);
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
      throw new Error(`timed out waiting for ${what} (${Math.round(patience(ms) / 1000)} s)`);
    },
  };
  return driver;
}
