// End-to-end checks of the real window, driven through WebKitGTK's WebDriver
// (WebKitWebDriver). Run under Xvfb by scripts/test.d/window.sh:
//   node tests/window/window_e2e.mjs <lumarro binary> <artifact folder>
// The application is started with "--automation"; its folders and its
// temporary folder are redirected to a scratch folder for the run.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, pageFetch, startWindowRun } from "./harness.mjs";
import { startTranscriptionFake } from "./fakes/transcription.mjs";

// The recording road's transcription service: three sentences of nine seconds over thirty seconds of audio, so
// that each sentence is a scene of its own.
const HEARD = [
  "The river runs past the old mill and under the stone bridge.",
  "In winter the water freezes and the mill falls silent until spring returns to the valley.",
  "Then the wheel turns again and the miller opens the doors to the first farmers of the year.",
];
const heardWords = [];
HEARD.forEach((sentence, k) => {
  const ws = sentence.replace(/[.,]/g, "").split(" ");
  const from = k * 10;
  const step = 9 / ws.length;
  ws.forEach((w, i) => heardWords.push([w, +(from + i * step).toFixed(2), +(from + i * step + step * 0.8).toFixed(2)]));
});
const transcription = await startTranscriptionFake(HEARD.join(" "), heardWords);

const w = await startWindowRun({
  env: { LUMARRO_ENDPOINTS: `groq=${transcription.url}` },
  cleanup: [() => transcription.close()],
});
const { scratch, workspace, driver, wd, run, sync, waitFor, check, screenshot } = w;
const newSession = () => driver.newSession();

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

// Three paragraphs of 20 to 30 words: each is one scene.
const SCRIPT = [
  "The lighthouse keeper climbed the stairs every night for forty years. He counted each step, and he never once let the lamp go dark.",
  "Storms came in from the west and broke against the rocks below. Ships passed safely because of the small light turning high above them.",
  "When he retired, the village gave him a brass key to the tower. His granddaughter keeps the lamp now, and it still burns tonight.",
].join("\n\n");

const subtitles = path.join(scratch, "lines.srt");
fs.writeFileSync(subtitles, "1\n00:00:01,000 --> 00:00:02,500\n<i>The tide</i> came in.\n\n2\n00:00:03,000 --> 00:00:05,000\n{\\an8}Boats rose with it.\n");
const emptySubtitles = path.join(scratch, "empty.srt");
fs.writeFileSync(emptySubtitles, "1\n00:00:01,000 --> 00:00:02,500\n\n");
// The recording reads like a quiet voice: bursts with sharp peaks and pauses between them (a loudness filter that
// adapts as it goes leaves such a reading below its target).
const recording = path.join(scratch, "my reading.wav");
execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=30:c=white:a=0.3:seed=7,lowpass=f=4000," +
  "volume='if(lt(mod(t,2.1),1.5),0.05+0.95*pow(abs(sin(t*PI*2.7)),40),0)':eval=frame", "-ar", "44100", recording]);

// The Captions step's choices made on the pasted-script road, as the saved project must hold them.
const CAPTION_LOOK = {
  font: "Georgia", color: "#FFC800", direction: "rtl", overGraphics: "graphics", highlight: "#A855F7",
  cardBackground: "#150F2E", graphicsType: "editorial", cardBackdrop: "grid", mapTheme: "vintage",
};

let session;
/** The project the recording road made. */
let recordingId;
/** On the Captions step: a font, colours, direction and over graphics; the violet card theme (checked on the card
 * preview, which is drawn with it), a type, a backdrop and a map style. */
async function chooseCaptionLook() {
  const choose = (group, value) => w.driver.click(session, `[data-choice="${group}"] [data-value="${value}"]`);
  await waitFor(session, `return document.querySelector('[data-panel="captions"]') !== null`, "the caption settings");
  await sync(session, `const s = document.querySelector('select[aria-label="Caption font"]');
    s.value = ${JSON.stringify(CAPTION_LOOK.font)}; s.dispatchEvent(new Event("change", { bubbles: true })); return null;`);
  await w.driver.click(session, `[data-colour="Text colour"] [data-value="${CAPTION_LOOK.color}"]`);
  await choose("Direction", CAPTION_LOOK.direction);
  await choose("Over graphics", CAPTION_LOOK.overGraphics);
  await w.driver.click(session, '[aria-label="Theme"] [data-value="violet"]');
  await waitFor(session, `const c = document.querySelector('[data-preview="card"]');
    if (!c || c.width !== 1920) return false;
    const [r, g, b] = c.getContext("2d").getImageData(2, 2, 1, 1).data;
    return r === 0x15 && g === 0x0f && b === 0x2e;`, "the card preview in the violet theme");
  await choose("Type", CAPTION_LOOK.graphicsType);
  await choose("Backdrop", CAPTION_LOOK.cardBackdrop);
  await choose("Map style", CAPTION_LOOK.mapTheme);
  assert(await sync(session, `return document.querySelector('[data-preview="caption"] [dir]').getAttribute("dir")`) === "rtl",
    "the caption preview is not right to left");
  await screenshot(session, "wizard-captions.png");
}
try {
  session = await newSession();
  await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });

  const dialogsAsked = async () => JSON.parse((await run(session, pageFetch, ["/__test/dialogs", { method: "GET", withKey: true }])).text);
  const queueDialogs = async (answers) => {
    const r = await run(session, pageFetch, ["/__test/dialogs", { method: "POST", body: JSON.stringify({ answers }), withKey: true }]);
    assert(r.status === 200, `queue: ${r.status} ${r.text}`);
  };
  const ipc = async (name, args = {}) => {
    const r = await run(session, pageFetch, [`/__ipc/${name}`, { method: "POST", body: JSON.stringify(args), withKey: true }]);
    assert(r.status === 200, `${name}: ${r.status} ${r.text}`);
    return JSON.parse(r.text);
  };

  await check("the page loads from memory with its title and policy", async () => {
    assert((await wd("GET", `/session/${session}/title`)) === "Lumarro", "title is not Lumarro");
    const csp = await sync(
      session,
      `return document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? null`,
    );
    assert(csp && csp.includes("default-src 'self'") && csp.includes("'sha256-"), `policy missing: ${csp}`);
  });

  await check("the Dashboard opens on an empty library with the interface's fonts", async () => {
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    await waitFor(session, `return document.querySelector('#library-line')?.textContent ===
      "Your library is empty. Choose a tool below to make your first video."`, "the empty library line");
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

  await check("the rail switches views and the theme", async () => {
    await driver.click(session, '[data-rail="Projects"]');
    await waitFor(session, `return document.querySelector('[data-empty="projects"]') !== null`, "the empty project list");
    await screenshot(session, "projects-empty.png");
    await driver.click(session, "#theme");
    assert(await sync(session, `return document.documentElement.classList.contains("dark")
      && document.querySelector("#theme").getAttribute("aria-label") === "Switch to light theme"`), "not dark");
    await driver.click(session, "#theme");
    await driver.click(session, '[data-rail="Dashboard"]');
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  });

  await check("a click waits out a button that stops moving as its wait ends, and names one that keeps moving", async () => {
    // A button over the page that moves 10 px sideways and back (as a scroll bar coming and going moves a column)
    // every 40 ms until 450 ms after the wait first reads where it is, or every 60 ms on and on.
    const place = (settles) => sync(session, `
      const settles = arguments[0];
      const b = document.createElement("button");
      b.id = "settle-probe";
      b.textContent = "Probe";
      b.style.cssText = "position:fixed;left:300px;top:300px;width:120px;height:32px;z-index:9999";
      document.body.append(b);
      const move = () => (b.style.left = b.style.left === "300px" ? "290px" : "300px");
      window.__settleMover = setInterval(move, settles ? 40 : 60);
      const rect = b.getBoundingClientRect.bind(b);
      let first = null;
      b.getBoundingClientRect = () => {
        first ??= Date.now();
        if (settles && Date.now() - first >= 450) clearInterval(window.__settleMover);
        return rect();
      };`, [settles]);
    const stop = () => sync(session, `clearInterval(window.__settleMover); document.querySelector("#settle-probe")?.remove()`);
    const probe = { css: "#settle-probe" };
    try {
      await place(true);
      const settled = await driver.settle(session, probe, 500);
      assert(settled === null, `a button that stopped moving as the wait ended: ${settled}`);
      await stop();
      await place(false);
      const moving = await driver.settle(session, probe, 500);
      assert(/^it is still moving \(x, y, width, height: /.test(moving ?? ""), `a button that keeps moving: ${moving}`);
    } finally {
      await stop();
    }
  });

  await check("Load file keeps only the cue texts of subtitles, names the untitled video after the file, and refuses subtitles without text", async () => {
    const queue = (answers) => run(session, pageFetch, ["/__test/dialogs", { method: "POST", body: JSON.stringify({ answers }), withKey: true }]);
    await driver.click(session, '[data-tool="video"] button');
    await waitFor(session, `return document.querySelector('[data-screen="wizard"]') !== null`, "the wizard");
    await queue([subtitles]);
    await driver.click(session, "#load-file");
    await waitFor(session, `return document.querySelector("#script").value === "The tide came in. Boats rose with it."`, "the cue texts");
    await queue([emptySubtitles]);
    await driver.click(session, "#load-file");
    await waitFor(session, `return document.querySelector('[role="alert"]')?.textContent === "This subtitles file has no text to read."`, "the refusal");
    assert(await sync(session, `return document.querySelector("#script").value`) === "The tide came in. Boats rose with it.", "the script changed");
    for (let step = 2; step <= 10; step++) {
      await driver.click(session, "#continue");
      await waitFor(session, `return document.querySelector("#step-line").textContent.startsWith("Step ${step} of 10")`, `step ${step}`);
    }
    const title = await sync(session, `return document.querySelector('input[aria-label="Title"]').value`);
    assert(title === "lines", `the title is ${JSON.stringify(title)}`);
    await driver.click(session, "#wizard-cancel");
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  });

  await check("a pasted script becomes a saved project through the wizard", async () => {
    await driver.click(session, '[data-tool="video"] button');
    await waitFor(session, `return document.querySelector('[data-screen="wizard"]') !== null`, "the wizard");
    assert(await sync(session, `return document.querySelector("#continue").disabled`), "Continue is enabled without a script");
    // Keystrokes: a line break is the Return key.
    await driver.type(session, "#script", SCRIPT.replaceAll("\n", "\uE006"));
    await waitFor(session, `return !document.querySelector("#continue").disabled`, "Continue to be enabled");
    const stats = await sync(session, `return document.querySelector("#script-stats")?.textContent`);
    assert(stats === "72 words · 6 sentences · 3 paragraphs · 29s narration · 399 characters", `statistics: ${stats}`);
    await screenshot(session, "wizard-script.png");
    for (let step = 2; step <= 10; step++) {
      await driver.click(session, "#continue");
      await waitFor(session, `return document.querySelector("#step-line").textContent.startsWith("Step ${step} of 10")`, `step ${step}`);
      if (step === 9) await chooseCaptionLook();
    }
    // No key is stored yet: the Review repeats what the Models step warned of, for each model chosen there.
    await waitFor(session, `return document.querySelector("#review-key-warnings li") !== null`, "the Review's key warnings");
    const warnings = await sync(session, `return [...document.querySelectorAll("#review-key-warnings li")].map((l) => l.textContent)`);
    assert(
      JSON.stringify(warnings) === JSON.stringify([
        "No API key for Groq. Add it in Settings, or pick another provider.",
        "No API key for Groq Whisper. Add it in Settings, or captions will not be timed.",
        "No API key for Replicate. Add it in Settings, or pick another provider.",
      ]),
      `the Review warns of ${JSON.stringify(warnings)}`,
    );
    await w.looksFinished(session, "wizard-review");
    await driver.click(session, "#create");
    await waitFor(session, `return document.querySelector('[data-stage="scenes"]') !== null`, "the Scenes stage");
    const rows = await sync(session, `return [...document.querySelectorAll("[data-scene] textarea")].map((t) => t.value)`);
    assert(rows.length === 3, `scenes: ${JSON.stringify(rows)}`);
    assert(rows[0].startsWith("The lighthouse keeper") && rows[2].endsWith("still burns tonight."), JSON.stringify(rows));
    await waitFor(session, `return document.querySelector("#save-state")?.textContent === "Saved"`, "the save", 20000);
    await screenshot(session, "scenes-stage.png");
  });

  await check("the caption and motion-graphics choices of the wizard are the saved project's settings", async () => {
    const newest = (await ipc("project_list")).sort((a, b) => b.updatedAt - a.updatedAt)[0];
    const doc = await ipc("project_load", { id: newest.id });
    const got = {
      font: doc.caption.font, color: doc.caption.color, direction: doc.caption.direction, overGraphics: doc.caption.overGraphics,
      highlight: doc.caption.highlight, cardBackground: doc.cardBackground, graphicsType: doc.graphicsType,
      cardBackdrop: doc.cardBackdrop, mapTheme: doc.mapTheme,
    };
    assert(JSON.stringify(got) === JSON.stringify(CAPTION_LOOK), JSON.stringify(got));
  });


  await check("the dark theme is kept in local storage across restarts", async () => {
    await sync(session, `localStorage.setItem("lumarro:theme", "dark"); return null;`);
    await wd("DELETE", `/session/${session}`);
    session = await newSession();
    await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    const dark = await sync(session, `return document.documentElement.classList.contains("dark")`);
    assert(dark === true, "the page did not start dark");
    await screenshot(session, "window-dark.png");
  });

  await check("the project is in the library after a restart and opens on its scenes", async () => {
    await waitFor(session, `return document.querySelector('#library-line')?.textContent === "1 project in progress · 0 exported"`, "the library line");
    await screenshot(session, "dashboard-projects.png");
    await driver.click(session, '[data-rail="Projects"]');
    await waitFor(session, `return document.querySelector('[data-project]') !== null`, "the project card");
    await screenshot(session, "projects-list.png");
    await driver.click(session, "[data-project] button");
    await waitFor(session, `return document.querySelectorAll("[data-scene]").length === 3`, "the three scenes");
  });

  await check("closing the window saves the last edit first", async () => {
    await driver.type(session, 'input[aria-label="Title"]', " (closed)");
    const asked = execFileSync("python3", [path.join(path.dirname(new URL(import.meta.url).pathname), "close_window.py"), "Lumarro"])
      .toString().trim();
    assert(asked === "1", `windows asked to close: ${asked}`);
    const end = Date.now() + w.patience(15000);
    let gone = false;
    while (!gone && Date.now() < end) {
      try {
        await wd("GET", `/session/${session}/title`);
        await new Promise((r) => setTimeout(r, 100));
      } catch {
        gone = true;
      }
    }
    assert(gone, "the window did not close");
    await wd("DELETE", `/session/${session}`).catch(() => {});
    session = await newSession();
    await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    await driver.click(session, '[data-rail="Projects"]');
    await waitFor(session, `return [...document.querySelectorAll("[data-project]")].some((c) => c.textContent.includes("(closed)"))`,
      "the title typed just before closing");
  });

  /** Opens a new wizard on the recording source and transcribes the test recording through the fake. */
  const transcribeInWizard = async () => {
    await driver.click(session, '[data-rail="Dashboard"]');
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    await driver.click(session, '[data-tool="video"] button');
    await waitFor(session, `return document.querySelector('[data-screen="wizard"]') !== null`, "the wizard");
    await driver.click(session, '[data-source="voiceover"]');
    await queueDialogs([recording]);
    await driver.click(session, "#choose-recording");
    await waitFor(session, `return document.querySelector("#chosen-recording")?.textContent === ${JSON.stringify(recording)}`, "the chosen recording");
    await driver.click(session, "#transcribe");
    await waitFor(session, `return document.querySelector("[data-plan]") !== null`, "the planned scenes", 60000);
    return sync(session, `return Number(document.querySelector("[data-plan]").dataset.plan)`);
  };

  await check("a recording is transcribed, planned and cut into one take per scene", async () => {
    await ipc("keychain_set", { key: "GROQ_API_KEY", value: "test-key" });
    const planned = await transcribeInWizard();
    assert(planned === 3, `planned ${planned}`);
    const asked = await dialogsAsked();
    const open = asked.filter((d) => d.op === "dialog_open").at(-1);
    assert(open && open.args.options.filters[0].extensions.includes("wav"), JSON.stringify(asked));
    assert(transcription.requests.length >= 1 && transcription.requests[0].fields.includes("timestamp_granularities[]"),
      JSON.stringify(transcription.requests));
    await screenshot(session, "wizard-recording.png");
    for (let step = 2; step <= 10; step++) {
      await driver.click(session, "#continue");
      await waitFor(session, `return document.querySelector("#step-line").textContent.startsWith("Step ${step} of 10")`, `step ${step}`);
    }
    await driver.click(session, "#create");
    await waitFor(session, `return document.querySelector('[data-stage="scenes"]') !== null`, "the Scenes stage", 60000);
    const rows = await sync(session, `return document.querySelectorAll("[data-scene]").length`);
    assert(rows === planned, `rows ${rows}, planned ${planned}`);
    await waitFor(session, `return document.querySelector("#save-state")?.textContent === "Saved"`, "the save");
    await screenshot(session, "scenes-recording.png");
    const list = await ipc("project_list");
    const newest = [...list].sort((a, b) => b.updatedAt - a.updatedAt)[0];
    const doc = await ipc("project_load", { id: newest.id });
    recordingId = newest.id;
    assert(doc.scriptSource === "voiceover" && doc.title === "my reading", `${doc.scriptSource} ${doc.title}`);
    // The caption look chosen for the pasted script is this wizard's default.
    assert(doc.caption.font === CAPTION_LOOK.font && doc.mapTheme === CAPTION_LOOK.mapTheme, JSON.stringify([doc.caption.font, doc.mapTheme]));
    assert(doc.scenes.length === planned, `saved scenes ${doc.scenes.length}`);
    for (const scene of doc.scenes) {
      assert(scene.audio && fs.existsSync(scene.audio.path) && typeof scene.audio.sourceInMs === "number", JSON.stringify(scene.audio));
      assert(Array.isArray(scene.words) && scene.words.length > 0, `no words in ${scene.id}`);
    }
  });

  await check("Generate asks before replacing scenes that hold takes, and Cancel changes nothing", async () => {
    const ids = async () => (await ipc("project_load", { id: (await ipc("project_list")).sort((a, b) => b.updatedAt - a.updatedAt)[0].id }))
      .scenes.map((s) => s.id).join(",");
    const before = await ids();
    await driver.click(session, '[data-stage-tab="script"]');
    await waitFor(session, `return document.querySelector("#generate") !== null`, "the Script stage");
    await queueDialogs(["Cancel"]);
    await driver.click(session, "#generate");
    await waitFor(session, `return true`, "");
    const end = Date.now() + w.patience(5000);
    let asked;
    while (Date.now() < end) {
      asked = (await dialogsAsked()).filter((d) => d.op === "dialog_message").at(-1);
      if (asked?.args.message?.startsWith("Rebuilds all")) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    assert(asked.args.message === "Rebuilds all 3 scenes from your script — visual prompts and per-scene edits are replaced.",
      JSON.stringify(asked));
    await new Promise((r) => setTimeout(r, 300));
    assert(await sync(session, `return document.querySelector("#generate") !== null`), "left the Script stage after Cancel");
    assert((await ids()) === before, "the scenes changed after Cancel");
    await queueDialogs(["Rebuild"]);
    await driver.click(session, "#generate");
    await waitFor(session, `return document.querySelector('[data-stage="scenes"]') !== null`, "the Scenes stage", 60000);
    await waitFor(session, `return document.querySelectorAll("[data-scene]").length === 3`, "three recut scenes");
  });

  await check("cancelling the wizard with a recording asks, then removes the project folder", async () => {
    const root = (await ipc("library_info")).root;
    const before = new Set(fs.existsSync(root) ? fs.readdirSync(root) : []);
    await transcribeInWizard();
    const made = fs.readdirSync(root).filter((f) => !before.has(f));
    assert(made.length === 1, `new folders: ${JSON.stringify(made)}`);
    await queueDialogs(["Keep editing"]);
    await driver.click(session, "#wizard-cancel");
    await new Promise((r) => setTimeout(r, 300));
    assert(await sync(session, `return document.querySelector('[data-screen="wizard"]') !== null`), "left after Keep editing");
    await queueDialogs(["Discard"]);
    await driver.click(session, "#wizard-cancel");
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    await waitFor(session, `return true`, "");
    const end = Date.now() + w.patience(5000);
    while (fs.existsSync(path.join(root, made[0])) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
    assert(!fs.existsSync(path.join(root, made[0])), "the project folder is still there");
    const asked = (await dialogsAsked()).filter((d) => d.op === "dialog_message").at(-1);
    assert(asked.args.title === "Discard the recording you imported?", JSON.stringify(asked));
  });


  await check("an entry the library marks damaged is listed with its reason and still opens", async () => {
    const root = (await ipc("library_info")).root;
    const source = (await ipc("project_list")).sort((a, b) => a.createdAt - b.createdAt)[0];
    const project = { ...(await ipc("project_load", { id: source.id })), id: "damaged-entry", title: "Kept words" };
    await ipc("project_save", { id: project.id, project, summary: { ...source, id: project.id, title: project.title } });
    // A summary written by something else, not UTF-8 and no longer JSON: only the folder name is left of it.
    fs.writeFileSync(path.join(root, "damaged-entry", "summary.json"), Buffer.from([0x7b, 0xff, 0xfe, 0x22, 0x69]));
    await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    await driver.click(session, '[data-rail="Projects"]');
    await waitFor(session, `return document.querySelector('[data-damaged="damaged-entry"]') !== null`, "the damaged entry");
    const shown = await sync(session, `const card = document.querySelector('[data-project="damaged-entry"]');
      return { text: card.textContent, note: card.querySelector("[data-damaged]").textContent };`);
    assert(shown.text.includes("Damaged") && shown.text.includes("damaged-entry"), JSON.stringify(shown));
    assert(shown.note.endsWith(`${path.join(root, "damaged-entry", "summary.json")} is not UTF-8 text.`), JSON.stringify(shown));
    assert(!(await sync(session, `return document.body.textContent`)).includes("NaN"), "a NaN on the page");
    await screenshot(session, "projects-damaged.png");
    await driver.click(session, '[data-project="damaged-entry"] button');
    await waitFor(session, `return document.querySelector('[data-stage-tab="scenes"]') !== null`, "the project frame");
    assert(await sync(session, `return document.querySelector('input[aria-label="Title"]').value`) === "Kept words", "another project opened");
  });

  // The export road: fixture projects (tests/fixtures/projects) with their media, stored in the library and opened
  // on the Timeline stage after a restart.
  const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "projects");
  const media = path.join(scratch, "media");
  const renders = path.join(scratch, "renders");
  fs.mkdirSync(renders, { recursive: true });
  execFileSync("bash", [path.join(fixturesDir, "media.sh"), media]);
  const storeFixture = async (name, change = (p) => p) => {
    const project = change(JSON.parse(fs.readFileSync(path.join(fixturesDir, `${name}.json`), "utf8").replaceAll("$MEDIA", media)));
    const now = Date.now();
    Object.assign(project, { createdAt: now, updatedAt: now });
    const summary = {
      id: project.id, title: project.title, createdAt: now, updatedAt: now, aspectRatio: project.aspectRatio, imageStyle: "cinematic",
      sourceMode: project.sourceMode, sceneCount: project.scenes.length, narrationMs: 0, voicedCount: 0,
      shotCount: project.scenes.length, visualCount: project.scenes.length,
    };
    await ipc("project_save", { id: project.id, project, summary });
    return project;
  };
  const openOnTimeline = async (id) => {
    await driver.click(session, '[data-rail="Projects"]');
    await waitFor(session, `return document.querySelector('[data-project="${id}"] button') !== null`, `the card of ${id}`);
    await driver.click(session, `[data-project="${id}"] button`);
    await waitFor(session, `return document.querySelector('[data-stage-tab="timeline"]') !== null`, "the project frame");
    await driver.click(session, '[data-stage-tab="timeline"]');
    await waitFor(session, `return document.querySelector("#export-mp4")?.disabled === false`, "Export MP4 to be enabled");
  };
  const exportHeading = `return document.querySelector("#export-dialog-heading")?.textContent ?? null`;
  const saveDialogsAsked = async () => (await dialogsAsked()).filter((d) => d.op === "dialog_save");

  await check("Export MP4 saves the video under the name with its extension, and its subtitles beside it", async () => {
    await storeFixture("two-scenes");
    // The picture of scene 2 is deleted after the project was made.
    const deleted = path.join(media, "deleted.png");
    fs.copyFileSync(path.join(media, "p2.png"), deleted);
    await storeFixture("two-scenes", (p) => {
      p.id = "fixture-missing-picture";
      p.title = "A deleted picture";
      p.scenes[1].shots[0].visual.path = deleted;
      return p;
    });
    fs.rmSync(deleted);
    // The library is read when the window starts.
    await wd("DELETE", `/session/${session}`);
    session = await newSession();
    await wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
    await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
    await openOnTimeline("fixture-two-scenes");
    await queueDialogs([path.join(renders, "video")]);
    await driver.click(session, "#export-mp4");
    await waitFor(session, `return document.querySelector("#export-percent") !== null && document.querySelector('[data-phase="rendering"]') !== null
      && document.querySelector("#export-cancel")?.disabled === false`, "the render to start", 30000);
    await screenshot(session, "export-rendering.png");
    await waitFor(session, `const h = document.querySelector("#export-dialog-heading")?.textContent;
      return h === "Your video is ready" || h === "Export failed"`, "the end of the render", 240000);
    const heading = await sync(session, exportHeading);
    assert(heading === "Your video is ready", `${heading}: ${await sync(session, `return document.querySelector("#export-error")?.textContent`)}`);
    const asked = (await saveDialogsAsked()).at(-1);
    assert(JSON.stringify(asked.args.options.filters) === '[{"name":"MP4 Video","extensions":["mp4"]}]', JSON.stringify(asked));
    const files = fs.readdirSync(renders).sort();
    assert(JSON.stringify(files) === '["video.mp4","video.srt"]', JSON.stringify(files));
    assert(fs.readFileSync(path.join(renders, "video.srt"), "utf8").includes("keeper"), "the subtitles lack the narration");
    assert(await sync(session, `return document.querySelector("#export-subtitles")?.textContent`) === "Subtitles saved beside it as video.srt",
      "the subtitles line");
    assert(await sync(session, `return document.querySelector("#export-file")?.textContent`) === "video.mp4", "the file name");
    await waitFor(session, `const v = document.querySelector("#export-video"); return !!v && v.readyState >= 2 && v.videoWidth === 1920`,
      "the finished video to play in the dialog", 30000);
    await sync(session, `const v = document.querySelector("#export-video"); v.pause(); v.currentTime = 1; return null;`);
    await screenshot(session, "export-dialog.png");
    await driver.click(session, "#export-done");
    await waitFor(session, `return document.querySelector("#export-dialog") === null`, "the dialog to close");
    // The export is recorded in the project, which the autosave writes shortly after.
    let doc;
    for (const end = Date.now() + w.patience(15000); Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
      doc = await ipc("project_load", { id: "fixture-two-scenes" });
      if (doc.renderPath) break;
    }
    assert(doc.renderPath === path.join(renders, "video.mp4") && typeof doc.renderedAt === "number", JSON.stringify([doc.renderPath, doc.renderedAt]));
  });

  await check("Cancel asks first, then stops the render: Export cancelled, and no file is left", async () => {
    await queueDialogs([path.join(renders, "stopped.mp4")]);
    await driver.click(session, "#export-mp4");
    // The first progress says the render job runs: a cancel sent earlier would find nothing to stop.
    await waitFor(session, `return document.querySelector("#export-cancel")?.disabled === false
      && (document.querySelector("#export-percent")?.textContent ?? "—") !== "—"`, "the render to start", 30000);
    await driver.click(session, "#export-cancel");
    await waitFor(session, `return document.querySelector("#export-keep-going") !== null`, "Keep going");
    assert(await sync(session, `return document.querySelector("#export-cancel").textContent`) === "Yes, cancel", "the second button");
    await driver.click(session, "#export-cancel");
    await waitFor(session, `return document.querySelector("#export-dialog-heading")?.textContent === "Export cancelled"`, "the cancelled phase", 60000);
    assert((await sync(session, `return document.querySelector("#export-cancelled").textContent`)).startsWith("Nothing was saved."), "the cancel text");
    const files = fs.readdirSync(renders).filter((f) => f.startsWith("stopped"));
    assert(files.length === 0, JSON.stringify(files));
    await driver.click(session, "#export-close");
    await waitFor(session, `return document.querySelector("#export-dialog") === null`, "the dialog to close");
  });

  await check("a deleted picture stops the export before the save dialog, naming its scene", async () => {
    await openOnTimeline("fixture-missing-picture");
    const before = (await saveDialogsAsked()).length;
    await driver.click(session, "#export-mp4");
    await waitFor(session, `return document.querySelector("#export-dialog-heading")?.textContent === "Some files are missing"`, "the problems", 30000);
    const problems = await sync(session, `return [...document.querySelectorAll('#problems [data-fatal="true"]')].map((li) => li.textContent)`);
    assert(problems.length === 1 && problems[0].includes("Scene 2") && problems[0].includes("deleted.png"), JSON.stringify(problems));
    assert(await sync(session, `return document.querySelector("#export-anyway")`) === null, "Export anyway is offered");
    await screenshot(session, "export-problems.png");
    assert((await saveDialogsAsked()).length === before, "a save dialog was asked for");
    await driver.click(session, "#export-close");
    await waitFor(session, `return document.querySelector("#export-dialog") === null`, "the dialog to close");
  });

  await check("the recording road's video is exported at -14 LUFS with the loudness switch on", async () => {
    // The first scene of the recording, given a picture, is exported.
    const doc = await ipc("project_load", { id: recordingId });
    assert(doc.loudness !== false, "the loudness switch is off");
    doc.scenes = doc.scenes.slice(0, 1);
    doc.scenes.forEach((scene, i) => {
      const shots = scene.shots?.length ? scene.shots
        : [{ id: `shot_${i + 1}`, footage: "ai-image", visualPrompt: scene.visualPrompt ?? "", weight: 1 }];
      scene.shots = shots.map((shot) => ({ ...shot, visual: { kind: "image", source: "ai", path: path.join(media, `p${(i % 4) + 1}.png`) } }));
    });
    const summary = (await ipc("project_list")).find((p) => p.id === recordingId);
    await ipc("project_save", { id: recordingId, project: doc, summary: { ...summary, visualCount: doc.scenes.length } });
    await openOnTimeline(recordingId);
    const out = path.join(renders, "recording.mp4");
    await queueDialogs([out]);
    await driver.click(session, "#export-mp4");
    await waitFor(session, `const h = document.querySelector("#export-dialog-heading")?.textContent;
      return h === "Your video is ready" || h === "Export failed"`, "the end of the render", 240000);
    assert(await sync(session, exportHeading) === "Your video is ready",
      await sync(session, `return document.querySelector("#export-error")?.textContent ?? ""`));
    await driver.click(session, "#export-done");
    const measured = spawnSync("ffmpeg", ["-hide_banner", "-nostdin", "-i", out, "-map", "0:a", "-af", "ebur128", "-f", "null", "-"],
      { encoding: "utf8" });
    const integrated = /Integrated loudness:\s+I:\s+(-?[0-9.]+) LUFS/.exec(measured.stderr);
    assert(measured.status === 0 && integrated, measured.stderr.slice(-400));
    assert(Math.abs(Number(integrated[1]) + 14) <= 1, `the video measures ${integrated[1]} LUFS`);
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

  // A long project's Scenes stage paints with its first rows; the others come in after it, each once and in order.
  await check("a 260-scene project opens on its Scenes stage and lists every scene once, in order", async () => {
    const n = 260;
    const line = (i) => `Line ${i} of the long script.`;
    const scenes = Array.from({ length: n }, (_, i) => ({ id: `row_${i + 1}`, index: i, narration: line(i + 1), visualPrompt: "" }));
    const project = { id: "long-rows", title: "Long rows", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
      sourceMode: "ai-image", script: scenes.map((s) => s.narration).join(" "), scenes };
    await w.saveProject(session, project);
    const first = await run(session, `const [id, done] = arguments;
      window.__lumarroTest.openProject(id).then(
        () => requestAnimationFrame(() => done(document.querySelectorAll("[data-scene]").length)), (e) => done(String(e)));`,
      [project.id]);
    assert(typeof first === "number" && first > 0, `rows at the first frame: ${first}`);
    // The list draws the rows near its view: it is scrolled from the top to the end, half a view at a time, and the
    // rows seen on the way are gathered; the rows in the page at each step must be consecutive scenes.
    const walk = await run(session, `const [n, done] = arguments;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      (async () => {
        const scroller = document.querySelector("[data-stage-shown]");
        scroller.scrollTop = 0;
        await frame();
        const seen = {};
        let gap = null;
        for (let k = 0; k < 4 * n && !seen[n]; k++) {
          const rows = [...document.querySelectorAll("#scene-list [data-scene]")];
          const at = rows.map((li) => Number(li.dataset.scene));
          if (at.some((v, i) => i > 0 && v !== at[i - 1] + 1)) gap = at;
          for (const li of rows)
            seen[li.dataset.scene] = [li.querySelector("textarea").value, !!li.querySelector("button[title='Move down']:disabled")];
          scroller.scrollTop += Math.max(50, scroller.clientHeight / 2);
          await frame();
        }
        done({ seen, gap });
      })();`, [n]);
    assert(walk.gap === null, `rows in the page out of order: ${JSON.stringify(walk.gap)}`);
    const wrong = Array.from({ length: n }, (_, i) => [i + 1, walk.seen[i + 1]]).filter(
      ([i, row]) => !row || row[0] !== line(i) || row[1] !== (i === n)).map(([i]) => i);
    assert(Object.keys(walk.seen).length === n && wrong.length === 0, `scenes missing or out of place: ${wrong.slice(0, 5)}`);
    await sync(session, `document.querySelector("[data-stage-shown]").scrollTop = 0; return null;`);
    await w.looksFinished(session, "scenes-long");
  });
} catch (e) {
  w.fail("the window session", e);
} finally {
  if (session) await w.endSession(session);
  await w.finish();
}
