// A small client of WebKitGTK's WebDriver (WebKitWebDriver) for driving the
// application: starts the driver, opens sessions on our own executable
// (started with "--automation") and sends W3C WebDriver commands.
import { spawn } from "node:child_process";
import http from "node:http";
import net from "node:net";
import path from "node:path";
import { hangGuard, patience, slowdown } from "../../scripts/slowdown.mjs";

/**
 * Every time limit of the window tests is a hang guard, never a measure of speed: a limit on a quiet machine,
 * stretched by the factor that scripts/slowdown.mjs reads from the machine when the guard starts (`patience(ms)`),
 * or followed while a long wait goes on (`hangGuard(ms)`, which `waitFor` uses). A slow machine gives a slow pass.
 */
export { hangGuard, patience, slowdown };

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

/**
 * An asynchronous script runs in the page while the driver asks after it every few seconds (RUN_SLICE; a longer
 * slice than `waitFor`'s, whose rounds then end within one ask), under a hang guard of the session's script time-out
 * that follows the machine: a script that draws clips for minutes may see the machine get busier while it runs. The
 * script's body is called as WebDriver would call it, with its arguments and, last, the callback that ends it; what
 * it answers is kept in the page until the driver reads it.
 */
const RUN_SLICE = 5000;
const WAIT_FOR_RUN = `
  const __stop = Date.now() + __slice;
  const __look = () => {
    const slot = window.__driverRuns?.[__token];
    if (!slot) __reply({ lost: true });
    else if (slot.done) {
      delete window.__driverRuns[__token];
      __reply(slot);
    } else if (Date.now() >= __stop) __reply({ done: false });
    else setTimeout(__look, 20);
  };
  __look();`;
const startRun = (body) => `
  const __args = Array.prototype.slice.call(arguments, 0, -3);
  const [__token, __slice, __reply] = Array.prototype.slice.call(arguments, -3);
  const __slot = ((window.__driverRuns ??= {})[__token] = { done: false });
  const __finish = (value) => {
    if (!__slot.done) Object.assign(__slot, { done: true, value });
  };
  try {
    (function () {
${body}
    }).apply(window, [...__args, __finish]);
  } catch (e) {
    if (!__slot.done) Object.assign(__slot, { done: true, error: String(e) });
  }
  ${WAIT_FOR_RUN}`;
const ASK_RUN = `const [__token, __slice, __reply] = arguments; ${WAIT_FOR_RUN}`;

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

  // The script and page-load time-outs of each session as limits on a quiet machine (whatever a test sends to
  // /timeouts is read so), with the factor they were last sent stretched by. The script time-out is the hang guard
  // of a whole asynchronous script (see run), and WebDriver's own bounds one ask, or a synchronous script: before
  // each, they are sent again when the machine has got busier.
  const limits = new Map();
  const TIMEOUTS = /^\/session\/([^/]+)\/timeouts$/;
  const stretched = (quiet, factor) =>
    Object.fromEntries(Object.entries(quiet).map(([name, ms]) => [name, Math.round(ms * factor)]));

  // One command to the driver. A command left unanswered past its own hang guard (a script's time-out and a minute
  // more, five minutes for any other) ends with an error that names the command, what it sent, the cause and the
  // driver's last words.
  async function wd(method, route, body) {
    const session = method === "POST" && TIMEOUTS.exec(route)?.[1];
    if (session && body) {
      const factor = slowdown();
      const quiet = { ...limits.get(session)?.quiet };
      for (const name of ["script", "pageLoad"]) if (typeof body[name] === "number") quiet[name] = body[name];
      limits.set(session, { quiet, factor });
      body = { ...body, ...stretched(quiet, factor) };
    }
    const script = /^\/session\/([^/]+)\/execute\//.exec(route)?.[1];
    const own = limits.get(script);
    const limit = own?.quiet.script ? Math.round(own.quiet.script * own.factor) + patience(60000) : patience(300000);
    let res;
    try {
      res = await send(method, route, body, limit);
    } catch (e) {
      const cause = e?.code ? ` (${e.code})` : "";
      const sent = body ? ` ${JSON.stringify(body).slice(0, 160)}` : "";
      const tail = log.trim().split("\n").slice(-5).join(" | ");
      throw new Error(`${method} ${route}${sent}: ${e?.message ?? e}${cause}${tail ? `; the driver said: ${tail}` : ""}`);
    }
    const json = JSON.parse(res.text);
    if (res.status < 200 || res.status > 299) throw new Error(`${method} ${route}: ${json.value?.error} ${json.value?.message}`);
    return json.value;
  }

  // Sends one request; answers its status and text, or fails when nothing has come for `limit` ms.
  function send(method, route, body, limit) {
    return new Promise((resolve, reject) => {
      const data = body ? JSON.stringify(body) : undefined;
      const headers = data ? { "content-type": "application/json", "content-length": Buffer.byteLength(data) } : {};
      const req = http.request(base + route, { method, headers }, (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (d) => (text += d));
        res.on("end", () => resolve({ status: res.statusCode, text }));
        res.on("error", reject);
      });
      req.setTimeout(limit, () => req.destroy(new Error(`no answer within ${Math.round(limit / 1000)} s`)));
      req.on("error", reject);
      req.end(data);
    });
  }

  // Before a script: a session whose time-outs were stretched by a factor the machine has since outgrown by a tenth
  // gets them again, stretched by the factor now.
  async function restretch(id) {
    const own = limits.get(id);
    if (own && slowdown() > own.factor * 1.1) await wd("POST", `/session/${id}/timeouts`, { ...own.quiet });
  }

  for (const started = hangGuard(10000); ; ) {
    try {
      const s = await wd("GET", "/status");
      if (s.ready !== false) break;
    } catch {
      // not listening yet
    }
    if (started.passed()) throw new Error("WebKitWebDriver did not start");
    await new Promise((r) => setTimeout(r, 100));
  }

  let runs = 0;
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
      // Limits on a quiet machine: the driver stretches them (see wd). A script that draws clips takes minutes
      // beside the rest of a full run; five minutes are several times the slowest.
      await wd("POST", `/session/${s.sessionId}/timeouts`, { script: 300000, pageLoad: 30000 });
      return s.sessionId;
    },
    endSession: (id) => wd("DELETE", `/session/${id}`).finally(() => limits.delete(id)),
    /** Runs an asynchronous script in the page (see RUN_SLICE); answers what it passed to its callback. */
    async run(id, script, args = []) {
      await restretch(id);
      const token = `run${++runs}`;
      const route = `/session/${id}/execute/async`;
      const guard = hangGuard(limits.get(id)?.quiet.script ?? 60000);
      let answer = await wd("POST", route, { script: startRun(script), args: [...args, token, RUN_SLICE] });
      while (!answer?.done) {
        if (answer?.lost) throw new Error(`POST ${route}: the page was left before the script ended`);
        if (guard.passed()) throw new Error(`POST ${route}: script timeout (${Math.round(guard.limit / 1000)} s)`);
        answer = await wd("POST", route, { script: ASK_RUN, args: [token, RUN_SLICE] });
      }
      if ("error" in answer) throw new Error(`POST ${route}: javascript error ${answer.error}`);
      return answer.value ?? null;
    },
    async sync(id, script, args = []) {
      await restretch(id);
      return wd("POST", `/session/${id}/execute/sync`, { script, args });
    },
    /** The first element matching a CSS selector. */
    async find(id, css) {
      const el = await wd("POST", `/session/${id}/element`, { using: "css selector", value: css });
      return Object.values(el)[0];
    },
    /**
     * Clicks the first element matching a CSS selector (or, given { xpath }, an XPath) as a user would: once the
     * screen has settled and the element is the one under the pointer (see SETTLED), for 10 s at most (stretched by
     * the factor when the click starts). An element that something else still covers then fails the click with what covers it.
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
     * for `ms` at most (stretched by the factor when it starts); answers null, or what stops a click on it.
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
     * its error. `ms` is the limit on a quiet machine, a hang guard that follows the machine while the wait goes on.
     */
    async waitFor(id, script, what, ms = 60000) {
      const guard = hangGuard(ms);
      while (!guard.passed()) {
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
          [guard.left(2000)],
        );
        if (r?.error) throw new Error(`javascript error while waiting for ${what}: ${r.error}`);
        if (r?.ok) return;
      }
      throw new Error(`timed out waiting for ${what} (${Math.round(guard.limit / 1000)} s)`);
    },
  };
  return driver;
}
