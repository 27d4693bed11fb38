// End-to-end checks of the real window, driven through WebKitGTK's WebDriver
// (WebKitWebDriver). Run under Xvfb by scripts/test.d/window.sh:
//   node tests/window/window_e2e.mjs <lumarro binary> <artifact folder>
// The application is started with "--automation"; its folders and its
// temporary folder are redirected to a scratch folder for the run.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startDriver } from "./webdriver.mjs";

const [binary, artifacts] = process.argv.slice(2);
if (!binary || !artifacts) {
  console.error("usage: window_e2e.mjs <lumarro binary> <artifact folder>");
  process.exit(2);
}
fs.mkdirSync(artifacts, { recursive: true });

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "lumarro-e2e-"));
const tmp = path.join(scratch, "tmp");
const workspace = path.join(tmp, "lumarro");
fs.mkdirSync(workspace, { recursive: true });
const env = {
  ...process.env,
  XDG_DATA_HOME: path.join(scratch, "data"),
  XDG_STATE_HOME: path.join(scratch, "state"),
  TMPDIR: tmp,
  XDG_RUNTIME_DIR: tmp,
};

// Fixtures: a granted file, a file outside every grant, a link out of the grant.
const granted = path.join(workspace, "sample.bin");
const sample = Buffer.alloc(4096);
for (let i = 0; i < sample.length; i++) sample[i] = (i * 7) & 0xff;
fs.writeFileSync(granted, sample);
const outside = path.join(scratch, "outside.bin");
fs.writeFileSync(outside, "not for the page");
fs.symlinkSync(outside, path.join(workspace, "escape.bin"));
const workerScript = path.join(workspace, "worker.js");
fs.writeFileSync(workerScript, 'import("./nothing.js").catch(() => {}); postMessage(typeof OffscreenCanvas);');

let passed = 0;
let failed = 0;
const failures = [];

async function check(name, fn) {
  try {
    await fn();
    passed++;
    console.log(`ok - ${name}`);
  } catch (e) {
    failed++;
    failures.push(name);
    console.log(`not ok - ${name}: ${e instanceof Error ? e.message : String(e)}`);
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

const driver = await startDriver(binary, env);
const { wd, run, sync, waitFor: waitForIn } = driver;
const newSession = () => driver.newSession();
const waitFor = (id, script, what, ms) => waitForIn(id, script, what, ms);

async function screenshot(id, name) {
  await waitFor(id, `return document.getAnimations().every(a => a.playState !== "running")`, "animations to end");
  const png = await wd("GET", `/session/${id}/screenshot`);
  fs.writeFileSync(path.join(artifacts, name), Buffer.from(png, "base64"));
}

// Calls fetch in the page; answers {status, headers, text} or {bytes sha256}.
const pageFetch = `
  const [url, init, done] = arguments;
  const opts = Object.assign({}, init);
  if (opts.withKey) { opts.headers = Object.assign({}, opts.headers, {"x-lumarro-key": window.__LUMARRO_IPC__.key}); }
  delete opts.withKey;
  fetch(url, opts).then(async (r) => done({
    status: r.status,
    range: r.headers.get("content-range"),
    text: await r.text(),
  }), (e) => done({ error: String(e) }));`;

let session;
try {
  session = await newSession();
  await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });

  await check("the page loads from memory with its title and policy", async () => {
    assert((await wd("GET", `/session/${session}/title`)) === "Lumarro", "title is not Lumarro");
    const csp = await sync(
      session,
      `return document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null`,
    );
    assert(csp && csp.includes("default-src 'self'") && csp.includes("'sha256-"), `policy missing: ${csp}`);
  });

  await check("the first screen shows the version from app_info", async () => {
    await waitFor(session, `return document.querySelector('#version')?.dataset.ready === 'yes'`, "app_info");
    const text = await sync(session, `return document.querySelector('#version').textContent`);
    assert(text === "Version 4.5.0", `version text: ${text}`);
    const fonts = await run(session, `
      const done = arguments[0];
      document.fonts.ready.then(() => done({
        inter: document.fonts.check('16px Inter'),
        display: document.fonts.check('600 48px "Space Grotesk Variable"'),
        loaded: [...document.fonts].filter(f => f.status === "loaded").map(f => f.family),
      }));`);
    assert(fonts.loaded.includes("Inter") && fonts.loaded.includes("Space Grotesk Variable"), JSON.stringify(fonts));
  });

  await check("app_info answers through the command bridge", async () => {
    const r = await run(session, pageFetch, ["/__ipc/app_info", { method: "POST", body: "{}", withKey: true }]);
    assert(r.status === 200, `status ${r.status}`);
    const info = JSON.parse(r.text);
    assert(info.name === "Lumarro" && info.version === "4.5.0", r.text);
  });

  await check("a command error comes back as its sentence", async () => {
    const r = await run(session, pageFetch, ["/__ipc/no_such_command", { method: "POST", body: "{}", withKey: true }]);
    assert(r.status === 400 && r.text === "Command no_such_command not found", `${r.status} ${r.text}`);
  });

  await check("a call without the invoke key is refused", async () => {
    const r = await run(session, pageFetch, ["/__ipc/app_info", { method: "POST", body: "{}" }]);
    assert(r.status === 403, `status ${r.status}`);
    const wrong = await run(session, pageFetch, [
      "/__ipc/app_info",
      { method: "POST", body: "{}", headers: { "x-lumarro-key": "0".repeat(64) } },
    ]);
    assert(wrong.status === 403, `wrong key status ${wrong.status}`);
  });

  await check("window operations are an allow-list", async () => {
    const post = (op, body) => run(session, pageFetch, [`/__native/${op}`, { method: "POST", body, withKey: true }]);
    const progress = await post("window_progress", JSON.stringify({ progress: 40 }));
    assert(progress.status === 200 && progress.text === "null", JSON.stringify(progress));
    const attention = await post("window_attention", "{}");
    assert(attention.status === 200, JSON.stringify(attention));
    const file = await post("open_url", JSON.stringify({ url: "file:///etc/passwd" }));
    assert(file.status === 400 && file.text === "only web, mail and telephone addresses can be opened", file.text);
    const shell = await post("shell_execute", JSON.stringify({ program: "sh" }));
    assert(shell.status === 400 && shell.text === "the window operation shell_execute is not allowed", shell.text);
  });

  await check("an event reaches the page", async () => {
    const got = await run(session, `
      const done = arguments[0];
      window.addEventListener("lumarro:native-event", (e) => done(e.detail), { once: true });
      fetch("/__test/emit", { method: "POST", headers: { "x-lumarro-key": window.__LUMARRO_IPC__.key },
        body: JSON.stringify({ event: "render://progress", payload: { phase: "encode", value: 0.5 } }) });`);
    assert(got.event === "render://progress" && got.payload.value === 0.5, JSON.stringify(got));
  });

  await check("a granted file is served with byte ranges", async () => {
    const url = "/__asset/" + encodeURIComponent(granted);
    const whole = await run(session, `
      const done = arguments[1];
      fetch(arguments[0]).then(r => r.arrayBuffer().then(b => done({ status: r.status, size: b.byteLength })));`,
      [url]);
    assert(whole.status === 200 && whole.size === sample.length, JSON.stringify(whole));
    const part = await run(session, `
      const done = arguments[1];
      fetch(arguments[0], { headers: { Range: "bytes=100-109" } }).then(r => r.arrayBuffer().then(b =>
        done({ status: r.status, range: r.headers.get("content-range"), bytes: Array.from(new Uint8Array(b)) })));`,
      [url]);
    assert(part.status === 206, `status ${part.status}`);
    assert(part.range === `bytes 100-109/${sample.length}`, `range ${part.range}`);
    assert(JSON.stringify(part.bytes) === JSON.stringify(Array.from(sample.subarray(100, 110))), "bytes differ");
  });

  await check("files outside the grants are refused", async () => {
    for (const p of [outside, path.join(workspace, "escape.bin"), path.join(workspace, "..", "..", "outside.bin")]) {
      const r = await run(session, pageFetch, ["/__asset/" + encodeURIComponent(p), {}]);
      assert(r.status === 403, `${p}: status ${r.status}`);
    }
  });

  await check("a 5 MB raw body round-trips", async () => {
    const r = await run(session, `
      const done = arguments[0];
      const bytes = new Uint8Array(5 * 1024 * 1024);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 12)) & 255;
      fetch("/__test/echo", { method: "POST", body: bytes,
        headers: { "x-lumarro-key": window.__LUMARRO_IPC__.key, "content-type": "application/octet-stream" } })
        .then(r => r.arrayBuffer()).then(b => {
          const back = new Uint8Array(b);
          let same = back.length === bytes.length;
          for (let i = 0; same && i < back.length; i++) if (back[i] !== bytes[i]) same = false;
          done({ length: back.length, same });
        }, e => done({ error: String(e) }));`);
    assert(r.same === true && r.length === 5 * 1024 * 1024, JSON.stringify(r));
  });

  await check("navigation off the origin is refused", async () => {
    await sync(session, `location.href = "file:///etc/hostname"; return null;`);
    await new Promise((r) => setTimeout(r, 300));
    const url = await wd("GET", `/session/${session}/url`);
    assert(url.startsWith("lumarro://localhost/"), `now at ${url}`);
  });

  await screenshot(session, "window-light.png");

  await check("the dark theme is kept in local storage across restarts", async () => {
    await sync(session, `localStorage.setItem("lumarro:theme", "dark"); return null;`);
    await wd("DELETE", `/session/${session}`);
    session = await newSession();
    await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
    await waitFor(session, `return document.querySelector('#version')?.dataset.ready === 'yes'`, "app_info");
    const dark = await sync(session, `return document.documentElement.classList.contains("dark")`);
    assert(dark === true, "the page did not start dark");
    await screenshot(session, "window-dark.png");
  });

  // Platform probes: what the interface relies on in this web view.
  const probes = await run(session, `
    const [workerUrl, done] = arguments;
    const out = {};
    const c = document.createElement("canvas");
    document.body.appendChild(c);
    const ctx = c.getContext("2d");
    out.hasFilter = "filter" in ctx;
    ctx.filter = "blur(2px)";
    out.filterValue = ctx.filter;
    out.canvasFilter = out.filterValue === "blur(2px)";
    const oc = new OffscreenCanvas(8, 8).getContext("2d");
    oc.filter = "blur(2px)";
    out.offscreenFilter = oc.filter;
    c.remove();
    out.mp4 = document.createElement("video").canPlayType('video/mp4; codecs="avc1.42E01E, mp4a.40.2"');
    out.offscreenCanvas = typeof OffscreenCanvas === "function";
    const worker = (url) => new Promise((resolve) => {
      try {
        const w = new Worker(url, { type: "module" });
        w.onmessage = (e) => resolve(e.data === "function");
        w.onerror = () => resolve(false);
      } catch (e) { resolve(String(e)); }
    });
    const blobUrl = URL.createObjectURL(new Blob(["postMessage(typeof OffscreenCanvas)"], { type: "text/javascript" }));
    Promise.all([worker(workerUrl), worker(blobUrl)]).then(([scheme, blob]) => {
      out.schemeModuleWorker = scheme;
      out.moduleWorker = blob;
      done(out);
    });`, ["/__asset/" + encodeURIComponent(workerScript)]);
  console.log(`# platform: ${JSON.stringify(probes)}`);
  await check("canvas filters, OffscreenCanvas and module workers are available", async () => {
    assert(probes.canvasFilter === true && probes.offscreenCanvas === true && probes.moduleWorker === true &&
      probes.schemeModuleWorker === true,
      JSON.stringify(probes));
  });

  const video = path.join(workspace, "clip.mp4");
  try {
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=1",
      "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
      "-c:a", "aac", "-shortest", "-movflags", "+faststart", video]);
  } catch (e) {
    console.log(`# could not make the test clip: ${e}`);
  }
  // WebKitGTK hands <video> addresses to GStreamer, which loads only blob:,
  // data:, file: and http(s): addresses; a clip from a granted folder plays
  // after it is fetched through the scheme into a blob.
  await check("an H.264/AAC clip from a granted folder plays", async () => {
    const r = await run(session, `
      const done = arguments[1];
      fetch(arguments[0]).then(r => r.blob()).then(blob => {
        const v = document.createElement("video");
        v.muted = true;
        v.onloadeddata = () => done({ width: v.videoWidth, duration: v.duration });
        v.onerror = () => done({ error: v.error && v.error.code });
        v.src = URL.createObjectURL(blob);
        document.body.appendChild(v);
      }, e => done({ error: String(e) }));`, ["/__asset/" + encodeURIComponent(video)]);
    assert(r.width === 320 && r.duration > 0.5, JSON.stringify(r));
  });

  await check("a granted clip plays and seeks from the loopback media origin", async () => {
    const r = await run(session, `
      const done = arguments[1];
      const v = document.createElement("video");
      v.muted = true;
      v.crossOrigin = "anonymous";
      v.onerror = () => done({ error: v.error && v.error.code });
      v.onloadeddata = () => {
        v.onseeked = () => {
          const c = document.createElement("canvas");
          c.width = 32; c.height = 18;
          const ctx = c.getContext("2d");
          ctx.drawImage(v, 0, 0, 32, 18);
          let readable = true;
          try { ctx.getImageData(0, 0, 1, 1); } catch (e) { readable = false; }
          done({ width: v.videoWidth, time: v.currentTime, readable });
        };
        v.currentTime = 0.6;
      };
      v.src = window.__LUMARRO_IPC__.media + "/" + encodeURIComponent(arguments[0]);
      document.body.appendChild(v);`, [video]);
    assert(r.width === 320 && r.time > 0.5 && r.readable === true, JSON.stringify(r));
  });

  await check("the media origin refuses ungranted files and wrong tokens", async () => {
    const r = await run(session, `
      const done = arguments[1];
      const base = window.__LUMARRO_IPC__.media;
      const wrong = base.replace(/[0-9a-f]{8}$/, "00000000");
      Promise.all([
        fetch(base + "/" + encodeURIComponent(arguments[0])).then(r => r.status),
        fetch(wrong + "/" + encodeURIComponent(arguments[0])).then(r => r.status),
      ]).then(done, e => done(String(e)));`, [outside]);
    assert(JSON.stringify(r) === "[403,403]", JSON.stringify(r));
  });

  // The application's pictures: favicons and logo from the embedded bundle, the window icon on the X window.
  await check("the favicons and the logo load, and the window carries its icon", async () => {
    await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
    await waitFor(session, `const i = document.querySelector('#logo'); return !!i && i.complete && i.naturalWidth > 0`, "the logo");
    const r = await run(session, `
      const done = arguments[0];
      const load = (href) => new Promise((ok) => {
        const i = new Image();
        i.onload = () => ok({ href, w: i.naturalWidth, h: i.naturalHeight });
        i.onerror = () => ok({ href, error: true });
        i.src = href;
      });
      const links = [...document.querySelectorAll('link[rel~="icon"]')].map((l) => l.getAttribute("href"));
      const logo = document.querySelector('#logo');
      Promise.all(links.map(load)).then((icons) => done({ icons, logo: [logo.getAttribute("src"), logo.naturalWidth] }));`);
    assert(JSON.stringify(r.icons.map((i) => i.href)) === '["/favicon.png","/favicon.ico"]', JSON.stringify(r));
    assert(r.icons[0].w === 512 && r.icons[0].h === 512 && !r.icons[1].error, JSON.stringify(r.icons));
    assert(/^\/assets\/logo-[\w-]{8}\.png$/.test(r.logo[0]) && r.logo[1] === 1254, JSON.stringify(r.logo));
    const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
    const ids = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "Lumarro":/gm)].map((m) => m[1]);
    const icons = ids.map((id) => execFileSync("xprop", ["-id", id, "_NET_WM_ICON"], { encoding: "utf8" }));
    assert(icons.some((t) => /Icon \(32 x 32\)/.test(t)), `windows ${ids.join(" ")}: ${icons.join(" | ").slice(0, 200)}`);
  });
} catch (e) {
  failed++;
  console.log(`not ok - the window session: ${e instanceof Error ? e.message : String(e)}`);
} finally {
  if (session) await wd("DELETE", `/session/${session}`).catch(() => {});
  driver.stop();
  fs.rmSync(scratch, { recursive: true, force: true });
}

if (failed) {
  fs.writeFileSync(path.join(artifacts, "webdriver.log"), driver.log());
  console.log(`# failed: ${failures.join("; ")}`);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
