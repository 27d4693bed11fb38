// Drawn cards reach the video, in the real window: a project of one statement card on a gradient backdrop and one
// picture shot is exported through the Export MP4 dialog right after its card was edited; the exported frame in the
// card's middle is the drawn clip's frame of the edited card, not the renderer's own card; the dialog drew the card
// before it rendered; the CapCut draft and the timeline's preview proxy use the drawn clip too. Screenshots of the
// finished dialog in both themes at two window sizes go to the artifact folder.
//   node tests/window/export_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";

// CapCut's drafts folder as the native side looks for it.
const appData = fs.mkdtempSync(path.join(os.tmpdir(), "lumarro-capcut-"));
const drafts = path.join(appData, "CapCut", "User Data", "Projects", "com.lveditor.draft");
fs.mkdirSync(drafts, { recursive: true });

const w = await startWindowRun({
  env: { LOCALAPPDATA: appData },
  cleanup: [() => fs.rmSync(appData, { recursive: true, force: true })],
});
const { scratch, driver, sync, run, waitFor, check, screenshot, artifacts } = w;

const FPS = 30;
const CARD_MS = 2000;
const BG = "#1e5a8c";
const EDITED = "Rivers carve the valley";
// The card's middle: text settled, its exit not begun.
const MIDDLE_FRAME = 30;

const media = path.join(scratch, "media");
fs.mkdirSync(media, { recursive: true });
const ff = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
const picture = path.join(media, "field.png");
ff("-f", "lavfi", "-i", "color=c=0x3a7d44:size=640x360", "-frames:v", "1", picture);

const project = {
  id: "export-drawn-card",
  title: "A drawn card",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-image",
  script: "Rivers shape the land. Fields grow.",
  cardBackground: "#101018",
  scenes: [
    {
      id: "scene_1", index: 0, narration: "Rivers shape the land.", visualPrompt: "", durationMs: CARD_MS,
      shots: [{
        id: "shot_1", footage: "motion-graphic", visualPrompt: "Rivers shape the land", weight: 1,
        graphicTemplate: "statement", graphicText: "Rivers shape the land", graphicBackdrop: "gradient",
        graphicEntrance: "auto", graphicBg: BG,
      }],
    },
    {
      id: "scene_2", index: 1, narration: "Fields grow.", visualPrompt: "a field", durationMs: 1500,
      shots: [{ id: "shot_2", footage: "ai-image", visualPrompt: "a field", weight: 1,
                visual: { kind: "image", source: "ai", path: picture } }],
    },
  ],
};

/** Frame n of a video as a PNG. */
function frameOf(video, n, out) {
  ff("-i", video, "-vf", `select=eq(n\\,${n})`, "-vsync", "0", "-frames:v", "1", out);
  return out;
}

/** PSNR of two pictures in dB, the second scaled to the first's size. */
function psnr(a, b) {
  const r = spawnSync("ffmpeg", ["-hide_banner", "-nostdin", "-i", a, "-i", b, "-lavfi",
    "[1:v][0:v]scale2ref=flags=bicubic[b][a];[a]format=yuv420p[x];[b]format=yuv420p[y];[x][y]psnr", "-f", "null", "-"],
  { encoding: "utf8" });
  const m = /PSNR .*average:(inf|[0-9.]+)/.exec(r.stderr);
  assert(r.status === 0 && m, `ffmpeg psnr: ${r.stderr.slice(-400)}`);
  return m[1] === "inf" ? Infinity : Number(m[1]);
}

const hook = (session, name, ...args) =>
  run(session, `const [name, args, done] = arguments;
    Promise.resolve(window.__lumarroTest[name](...args)).then(done, (e) => done({ error: String(e) }));`, [name, args]);

/** Records every text the element shows, in order, into window[name]. */
const recordTexts = (session, selector, name) =>
  sync(session, `const [selector, name] = arguments;
    window[name] = [];
    new MutationObserver(() => {
      const t = document.querySelector(selector)?.textContent;
      if (t && window[name].at(-1) !== t) window[name].push(t);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    return null;`, [selector, name]);

/** Changes the card's words and presses a button in the same moment, before the project settles. */
const editAndPress = async (session, words, button) => {
  const text = await sync(session, `const [words, button] = arguments;
    const p = window.__lumarroTest.editShot("scene_1", "shot_1", { graphicText: words });
    document.querySelector(button).click();
    return p.scenes[0].shots[0].graphicText;`, [words, button]);
  assert(text === words, "the edit did not land");
};

let session;
let clip = null;
let exported = null;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-rail="Projects"]') !== null`, "the rail");
  await w.saveProject(session, project);
  session = await w.openStage(session, project.id, "timeline");
  await waitFor(session, `return document.querySelector("#export-mp4")?.disabled === false`, "Export MP4 to be enabled");

  await check("a card edited just before Export MP4 is drawn first and exported as edited", async () => {
    // The card is drawn once the project settles; then its words change and the export starts at once.
    await waitFor(session, `return !!window.__lumarroTest.openProjectNow()?.scenes[0].shots[0].cardClip?.path`,
      "the card to be drawn", 300000);
    const first = (await hook(session, "openProjectNow")).scenes[0].shots[0].cardClip;
    await recordTexts(session, "#export-status", "__statuses");
    await w.queueDialogs(session, [path.join(scratch, "renders", "card")]);
    fs.mkdirSync(path.join(scratch, "renders"), { recursive: true });
    await editAndPress(session, EDITED, "#export-mp4");
    await waitFor(session, `const t = document.querySelector("#export-status")?.textContent;
      return t === "Drawing text cards…" || (!!t && t !== "")`, "the export to start", 300000);
    if (await sync(session, `return document.querySelector("#export-status")?.textContent === "Drawing text cards…"`))
      await screenshot(session, "export-drawing-cards.png");
    await waitFor(session, `const h = document.querySelector("#export-dialog-heading")?.textContent;
      return h === "Your video is ready" || h === "Export failed" || h === "Some files are missing"`, "the end of the export", 600000);
    const end = await sync(session, `return { heading: document.querySelector("#export-dialog-heading").textContent,
      error: document.querySelector("#export-error")?.textContent ?? null, statuses: window.__statuses }`);
    assert(end.heading === "Your video is ready", `${end.heading}: ${end.error}`);
    const drawing = end.statuses.indexOf("Drawing text cards…");
    const rendering = end.statuses.findIndex((t) => t.startsWith("Rendering") || t === "Getting your scenes ready…");
    assert(drawing >= 0 && rendering > drawing, `statuses: ${JSON.stringify(end.statuses)}`);
    const record = (await hook(session, "openProjectNow")).scenes[0].shots[0].cardClip;
    assert(record?.path && fs.existsSync(record.path) && record.path !== first.path, `record ${JSON.stringify(record)}`);
    assert(JSON.parse(record.key).text === EDITED, `the clip was drawn from ${JSON.parse(record.key).text}`);
    clip = record.path;
    exported = path.join(scratch, "renders", "card.mp4");
    assert(fs.existsSync(exported), "no video at the chosen path");
  });

  await check("the exported frame in the card's middle is the drawn clip's (PSNR ≥ 35 dB), not the renderer's card", async () => {
    assert(clip && exported, "nothing was exported");
    const frames = path.join(scratch, "frames");
    fs.mkdirSync(frames, { recursive: true });
    const drawn = frameOf(clip, MIDDLE_FRAME, path.join(frames, "clip.png"));
    const video = frameOf(exported, MIDDLE_FRAME, path.join(frames, "export.png"));
    fs.copyFileSync(video, path.join(artifacts, "export-card-frame.png"));
    const same = psnr(drawn, video);
    console.log(`# PSNR of the exported card against its drawn clip: ${same} dB`);
    assert(same >= 35, `PSNR ${same} dB`);
    // The renderer's own card for the same shot: its words on its background.
    const fallback = path.join(scratch, "renders", "fallback.mp4");
    await w.invoke(session, "render_video", { req: {
      fps: FPS, width: 1920, height: 1080, outPath: fallback,
      scenes: [{ visualKind: "image", sourceInMs: 0, holdLast: false, durationMs: CARD_MS, words: [], origin: "Scene 1",
                 graphic: { template: "statement", text: EDITED, backgroundColor: BG } }],
      caption: { enabled: false, font: "DejaVu Sans", size: 64, color: "#FFFFFF", outlineColor: "#000000", outlineSize: 3,
                 position: "bottom", wordsPerCaption: 3, highlightCurrentWord: false, highlightStyle: "color",
                 highlightColor: "#FFCC00", highlightBgColor: "#000000" },
      loudness: false,
    } });
    const plain = frameOf(fallback, MIDDLE_FRAME, path.join(frames, "fallback.png"));
    const other = psnr(plain, video);
    console.log(`# PSNR of the exported card against the renderer's card: ${other} dB`);
    assert(other < 30, `the export looks like the renderer's card (${other} dB)`);
  });

  await check("the finished dialog looks right in both themes at 1360×860 and 1080×700", async () => {
    assert(exported, "nothing was exported");
    // The video starts playing by itself; paused at 1 s, it shows the same frame in every picture. On a
    // busy machine WebKit's media pipeline now and then loses a seek asked for while the video is still
    // starting (it stays "seeking"), so the seek is asked again, up to three times.
    for (let attempt = 1; ; attempt++) {
      await sync(session, `const v = document.querySelector("#export-video"); if (v) { v.pause(); v.currentTime = 1; } return null;`);
      try {
        await waitFor(session, `const v = document.querySelector("#export-video"); return !v || (!v.seeking && v.readyState >= 2)`, "the video to seek", 10000);
        break;
      } catch (e) {
        if (attempt === 3) throw e;
      }
    }
    const before = await w.wd("GET", `/session/${session}/window/rect`);
    for (const [width, height] of [[1360, 860], [1080, 700]]) {
      await w.wd("POST", `/session/${session}/window/rect`, { width, height });
      for (const theme of ["light", "dark"]) {
        await sync(session, `document.documentElement.classList.toggle("dark", ${theme === "dark"}); return null;`);
        await new Promise((r) => setTimeout(r, 300));
        const name = `export-done-${theme}-${width}x${height}.png`;
        await screenshot(session, name);
        const box = await sync(session, `const r = document.querySelector("#export-dialog").getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, inner: window.innerHeight, w: window.innerWidth };`);
        assert(box.top >= 0 && box.bottom <= box.inner + 1, `the dialog leaves the window: ${JSON.stringify(box)}`);
      }
    }
    await sync(session, `document.documentElement.classList.toggle("dark", false); return null;`);
    await w.wd("POST", `/session/${session}/window/rect`, { width: before.width, height: before.height });
    await driver.click(session, "#export-done");
    await waitFor(session, `return document.querySelector("#export-dialog") === null`, "the dialog to close");
  });

  await check("the CapCut draft names the drawn clip of a card edited just before it", async () => {
    assert(clip, "no clip was drawn");
    await waitFor(session, `return document.querySelector("#to-capcut")?.disabled === false`, "To CapCut", 20000);
    await driver.click(session, "#to-capcut");
    await waitFor(session, `return document.querySelector("#capcut-export") !== null`, "the CapCut dialog");
    await recordTexts(session, "#capcut-status", "__capcut");
    let end;
    try {
      // The card changes while the dialog asks to confirm, and Export is pressed at once.
      await editAndPress(session, "Rivers feed the fields", "#capcut-export");
      await waitFor(session, `const p = document.querySelector("#capcut-dialog [data-phase]")?.dataset.phase;
        return p === "done" || p === "error"`, "the draft", 300000);
      end = await sync(session, `return { folder: document.querySelector("#capcut-folder")?.textContent ?? null,
        error: document.querySelector("#capcut-error")?.textContent ?? null, statuses: window.__capcut }`);
    } finally {
      // Closed however the check ends (once its work has ended, when it can be): left open, the dialog would cover
      // the next check's buttons.
      await waitFor(session, `const p = document.querySelector("#capcut-dialog [data-phase]")?.dataset.phase;
        return p !== "working"`, "the draft to end", 600000).catch(() => {});
      await sync(session, `const p = document.querySelector("#capcut-dialog [data-phase]")?.dataset.phase;
        const buttons = [...document.querySelectorAll("#capcut-dialog footer button")];
        (p === "done" || p === "error" ? buttons.at(-1) : buttons.find((b) => b.textContent.trim() === "Cancel"))?.click();
        return null;`);
      await waitFor(session, `return document.querySelector("#capcut-dialog") === null`, "the CapCut dialog to close")
        .catch(() => {});
    }
    assert(end.folder, `no draft: ${end.error}`);
    assert(end.statuses.some((t) => /^Drawing cards \d+\/1…$/.test(t)), `statuses: ${JSON.stringify(end.statuses)}`);
    const record = (await hook(session, "openProjectNow")).scenes[0].shots[0].cardClip;
    assert(JSON.parse(record.key).text === "Rivers feed the fields" && record.path !== clip, `record ${JSON.stringify(record)}`);
    clip = record.path;
    const content = fs.readFileSync(path.join(end.folder, "draft_content.json"), "utf8");
    assert(content.includes(JSON.stringify(path.basename(clip)).slice(1, -1)), `the draft does not name ${clip}`);
  });

  await check("the preview's proxy of scene 1 shows the drawn card", async () => {
    assert(clip, "no clip was drawn");
    await sync(session, `window.__lumarroTest.selectScene(0); return null;`);
    await waitFor(session, `return document.querySelector("#preview-scene")?.textContent === "Preview scene 1"`, "the scene 1 button");
    await driver.click(session, "#preview-scene");
    await waitFor(session, `const v = document.querySelector("#preview-video");
      return (!!v && v.dataset.proxyScene === "0" && v.readyState >= 2) || document.querySelector("#preview-error-text") !== null`,
      "the proxy of scene 1", 600000);
    const error = await sync(session, `return document.querySelector("#preview-error-text")?.textContent ?? null`);
    assert(error === null, `a failure was shown: ${error}`);
    const proxies = [];
    const walk = (dir) => {
      for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
        const p = path.join(dir, e.name);
        if (e.isDirectory()) walk(p);
        else if (p.endsWith(".mp4")) proxies.push({ p, t: fs.statSync(p).mtimeMs });
      }
    };
    walk(w.workspace);
    proxies.sort((a, b) => b.t - a.t);
    assert(proxies.length > 0, `no proxy under ${w.workspace}`);
    const frames = path.join(scratch, "frames");
    const proxyFrame = frameOf(proxies[0].p, MIDDLE_FRAME, path.join(frames, "proxy.png"));
    const now = (await hook(session, "openProjectNow")).scenes[0].shots[0].cardClip.path;
    const drawn = psnr(proxyFrame, frameOf(now, MIDDLE_FRAME, path.join(frames, "clip-now.png")));
    const plain = psnr(proxyFrame, path.join(frames, "fallback.png"));
    console.log(`# PSNR of the proxy against the drawn clip: ${drawn} dB, against the renderer's card: ${plain} dB`);
    assert(drawn >= 30 && drawn > plain + 5, `the proxy does not show the drawn card (${drawn} against ${plain} dB)`);
  });
} catch (e) {
  w.fail("the export run", e);
}
await w.finish();
