// Drawn cards reach the video, in the real window: a project of one statement card on a gradient backdrop and one
// picture shot is exported through the Export MP4 dialog right after its card was edited, and what the user gets is
// checked whichever drawing got to the card first (the dialog's own step, or the clip runner's redraw 900 ms after
// the edit): the exported frame in the card's middle is the frame of the clip drawn from the edited words, not the
// card of the old words nor the renderer's own card, and the card's record is that clip, keyed by the edited words.
// The dialog's status line is never blank: it opens saying it draws the text cards, with a count, also while it
// waits for the runner's redraw. One export holds the save dialog past the runner's redraw delay; another holds the
// export's file sweep until the runner's redraw has drawn the card, as a busy machine may. The CapCut draft and the
// timeline's preview proxy use the drawn clip too. Screenshots of the finished dialog in both themes at two window
// sizes go to the artifact folder. Each check stands on its own: it closes what it opened and makes what it compares
// against.
//   node tests/window/export_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assert, frameOf, patience, startWindowRun } from "./harness.mjs";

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

/** PSNR of two pictures in dB, the second scaled to the first's size. */
function psnr(a, b) {
  const r = spawnSync("ffmpeg", ["-hide_banner", "-nostdin", "-i", a, "-i", b, "-lavfi",
    "[1:v][0:v]scale2ref=flags=bicubic[b][a];[a]format=yuv420p[x];[b]format=yuv420p[y];[x][y]psnr", "-f", "null", "-"],
  { encoding: "utf8" });
  const m = /PSNR .*average:(inf|[0-9.]+)/.exec(r.stderr);
  assert(r.status === 0 && m, `ffmpeg psnr: ${r.stderr.slice(-400)}`);
  return m[1] === "inf" ? Infinity : Number(m[1]);
}

const frames = path.join(scratch, "frames");
fs.mkdirSync(frames, { recursive: true });
const renders = path.join(scratch, "renders");
fs.mkdirSync(renders, { recursive: true });
/** The frame in the card's middle of a video, kept under `name` among the run's frames. */
const middleOf = (video, name) => frameOf(video, MIDDLE_FRAME, path.join(frames, `${name}.png`));

const hook = (session, name, ...args) =>
  run(session, `const [name, args, done] = arguments;
    Promise.resolve(window.__lumarroTest[name](...args)).then(done, (e) => done({ error: String(e) }));`, [name, args]);

/** The card shot's clip record as the open project holds it now, with the words of its key. */
const cardRecord = async (session) => {
  const shot = (await hook(session, "openProjectNow"))?.scenes[0].shots[0];
  const record = shot?.cardClip ?? null;
  return { words: shot?.graphicText, record, drawnFrom: record ? JSON.parse(record.key).text : null };
};

/** Waits until the card's clip is drawn from the words it shows now, and answers its record. */
const settledCard = async (session) => {
  await waitFor(session, `const shot = window.__lumarroTest.openProjectNow()?.scenes[0].shots[0];
    return !!shot?.cardClip?.path && JSON.parse(shot.cardClip.key).text === shot.graphicText`,
  "the card to be drawn from its words", 300000);
  return (await cardRecord(session)).record;
};

/** The renderer's own card for the shot with these words, the frame in its middle. */
const renderersCard = async (session, words, name) => {
  const video = path.join(renders, `${name}.mp4`);
  await w.invoke(session, "render_video", { req: {
    fps: FPS, width: 1920, height: 1080, outPath: video,
    scenes: [{ visualKind: "image", sourceInMs: 0, holdLast: false, durationMs: CARD_MS, words: [], origin: "Scene 1",
               graphic: { template: "statement", text: words, backgroundColor: BG } }],
    caption: { enabled: false, font: "DejaVu Sans", size: 64, color: "#FFFFFF", outlineColor: "#000000", outlineSize: 3,
               position: "bottom", wordsPerCaption: 3, highlightCurrentWord: false, highlightStyle: "color",
               highlightColor: "#FFCC00", highlightBgColor: "#000000" },
    loudness: false,
  } });
  return middleOf(video, name);
};

/** Records every text the element shows, in order, into window[name]. */
const recordTexts = (session, selector, name) =>
  sync(session, `const [selector, name] = arguments;
    window[name] = [];
    new MutationObserver(() => {
      const t = document.querySelector(selector)?.textContent;
      if (t && window[name].at(-1) !== t) window[name].push(t);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
    return null;`, [selector, name]);

/**
 * Records each status line the export dialog shows while it renders, with its count when one is shown ("Drawing text
 * cards… · 0 of 1"; "" for a blank line), into window.__statuses.
 */
const recordExportStatus = (session) =>
  sync(session, `window.__statuses = [];
    new MutationObserver(() => {
      const rendering = document.querySelector('#export-dialog [data-phase="rendering"]');
      if (!rendering) return;
      const status = rendering.querySelector("#export-status")?.textContent ?? "";
      const detail = rendering.querySelector("#export-detail")?.textContent;
      const t = detail ? status + " · " + detail : status;
      if (window.__statuses.at(-1) !== t) window.__statuses.push(t);
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    return null;`);

/**
 * Lets a check hold the page's next call of the save dialog for some milliseconds, or its next missing-file sweep
 * (the first step of the export's card drawing) until the card's record is keyed by the given words (or the given
 * milliseconds have passed): a user slow to answer, a busy machine.
 */
const HOLDS = `
  if (!window.__exportHolds) {
    const holds = (window.__exportHolds = { saveMs: 0, sweepFor: null, sweepMs: 0 });
    const drawnFrom = () => {
      const clip = window.__lumarroTest.openProjectNow()?.scenes[0].shots[0].cardClip;
      return clip ? JSON.parse(clip.key).text : null;
    };
    const pass = window.fetch;
    window.fetch = async (url, init) => {
      const call = String(url);
      if (holds.saveMs > 0 && call.includes("dialog_save")) {
        const ms = holds.saveMs;
        holds.saveMs = 0;
        await new Promise((r) => setTimeout(r, ms));
      } else if (holds.sweepFor !== null && call.includes("render_missing_files")) {
        const [words, until] = [holds.sweepFor, performance.now() + holds.sweepMs];
        holds.sweepFor = null;
        while (drawnFrom() !== words && performance.now() < until) await new Promise((r) => setTimeout(r, 50));
      }
      return pass(url, init);
    };
  }
  const [hold] = arguments;
  Object.assign(window.__exportHolds, hold);
  return null;`;

/** Changes the card's words and presses a button in the same moment, before the project settles. */
const editAndPress = async (session, words, button) => {
  const text = await sync(session, `const [words, button] = arguments;
    const p = window.__lumarroTest.editShot("scene_1", "shot_1", { graphicText: words });
    document.querySelector(button).click();
    return p.scenes[0].shots[0].graphicText;`, [words, button]);
  assert(text === words, "the edit did not land");
};

const EXPORT_ENDED = `const h = document.querySelector("#export-dialog-heading")?.textContent;
  return h === "Your video is ready" || h === "Export failed" || h === "Some files are missing"`;

/** Closes the export or CapCut dialog when one is open: a finished one with its last button, the CapCut one else with Cancel. */
const closeDialogs = async (session) => {
  await sync(session, `document.querySelector("#export-done, #export-close")?.click();
    const p = document.querySelector("#capcut-dialog [data-phase]")?.dataset.phase;
    const buttons = [...document.querySelectorAll("#capcut-dialog footer button")];
    (p === "done" || p === "error" ? buttons.at(-1) : buttons.find((b) => b.textContent.trim() === "Cancel"))?.click();
    return null;`);
  await waitFor(session, `return !document.querySelector("#export-dialog") && !document.querySelector("#capcut-dialog")`,
    "the dialogs to close", 60000).catch(() => {});
};

/**
 * Edits the card's words and presses Export MP4 in the same moment, with `hold` armed in the page, and checks what
 * the user gets: the video at the chosen path shows, in the card's middle, the clip drawn from the edited words
 * (PSNR ≥ 35 dB), neither the card of the words before (the clip drawn before the edit) nor the renderer's own card
 * (both under 30 dB), and the card's record is that clip, keyed by the edited words. Leaves the finished dialog open
 * when `leaveOpen`.
 */
const exportEditedCard = async (session, { words, name, hold, leaveOpen = false }) => {
  await closeDialogs(session);
  await waitFor(session, `return document.querySelector("#export-mp4")?.disabled === false`, "Export MP4 to be enabled");
  const before = await settledCard(session);
  await recordExportStatus(session);
  await w.queueDialogs(session, [path.join(renders, name)]);
  await sync(session, HOLDS, [hold]);
  let end;
  try {
    await editAndPress(session, words, "#export-mp4");
    await waitFor(session, `const phase = document.querySelector("#export-dialog [data-phase]")?.dataset.phase;
      return !!document.querySelector("#export-status")?.textContent || (!!phase && phase !== "rendering")`,
    "the export to start", 300000);
    if (await sync(session, `return document.querySelector("#export-status")?.textContent === "Drawing text cards…"`))
      await screenshot(session, "export-drawing-cards.png");
    await waitFor(session, EXPORT_ENDED, "the end of the export", 600000);
    end = await sync(session, `return { heading: document.querySelector("#export-dialog-heading").textContent,
      error: document.querySelector("#export-error")?.textContent ?? null, statuses: window.__statuses }`);
  } finally {
    if (!leaveOpen || end?.heading !== "Your video is ready") {
      await waitFor(session, EXPORT_ENDED, "the export to end", 600000).catch(() => {});
      await closeDialogs(session);
    }
  }
  console.log(`# ${name}: statuses ${JSON.stringify(end.statuses)}`);
  assert(end.heading === "Your video is ready", `${end.heading}: ${end.error}`);
  // Whichever drawing gets to the card (the export's own step, or the runner's redraw it waits for), the dialog
  // opens saying so, with a count.
  const drawing = end.statuses.slice(0, end.statuses.findIndex((t) => !t.startsWith("Drawing text cards…")));
  assert(!end.statuses.includes(""), `the status line went blank: ${JSON.stringify(end.statuses)}`);
  assert(drawing.some((t) => /^Drawing text cards… · \d+ of \d+$/.test(t)),
    `the dialog did not open showing the drawing of the cards with a count: ${JSON.stringify(end.statuses)}`);
  const exported = path.join(renders, `${name}.mp4`);
  assert(fs.existsSync(exported), "no video at the chosen path");
  const { record, drawnFrom } = await cardRecord(session);
  assert(drawnFrom === words && record.path !== before.path && fs.existsSync(record.path),
    `the card's record is not a new clip of "${words}": ${JSON.stringify(record)}`);
  const video = middleOf(exported, `${name}-export`);
  fs.copyFileSync(video, path.join(artifacts, `${name}-card-frame.png`));
  const edited = psnr(middleOf(record.path, `${name}-edited`), video);
  const old = psnr(middleOf(before.path, `${name}-old`), video);
  const plain = psnr(await renderersCard(session, words, `${name}-renderer`), video);
  console.log(`# ${name}: PSNR of the exported card against the edited clip ${edited} dB, the clip of the words ` +
    `before ${old} dB, the renderer's card ${plain} dB`);
  assert(edited >= 35, `the exported card is not the clip of the edited words (PSNR ${edited} dB)`);
  assert(old < 30, `the exported card looks like the card of the words before (${old} dB)`);
  assert(plain < 30, `the exported card looks like the renderer's card (${plain} dB)`);
};

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-rail="Projects"]') !== null`, "the rail");
  await w.saveProject(session, project);
  session = await w.openStage(session, project.id, "timeline");

  await check("a card edited just before Export MP4 is exported with its new words (the save dialog held past the runner's redraw delay)", async () => {
    await exportEditedCard(session, { words: "Rivers carve the valley", name: "card-save-held", hold: { saveMs: 3000 } });
  });

  await check("a card edited just before Export MP4 is exported with its new words (drawn by the runner's redraw while the export's file sweep waits)", async () => {
    await exportEditedCard(session, {
      words: "Rivers cut the canyon", name: "card-sweep-held", hold: { sweepFor: "Rivers cut the canyon", sweepMs: patience(300000) },
      leaveOpen: true,
    });
  });

  await check("the finished dialog looks right in both themes at 1360×860 and 1080×700", async () => {
    // The dialog the last check left finished, else a finished export of this check's own.
    if (!(await sync(session, `return document.querySelector("#export-dialog-heading")?.textContent === "Your video is ready"`))) {
      await closeDialogs(session);
      await w.exportMp4(session, "looks");
    }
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
    try {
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
    } finally {
      await sync(session, `document.documentElement.classList.toggle("dark", false); return null;`);
      await w.wd("POST", `/session/${session}/window/rect`, { width: before.width, height: before.height });
      await closeDialogs(session);
    }
  });

  await check("the CapCut draft names the drawn clip of a card edited just before it", async () => {
    await closeDialogs(session);
    const before = await settledCard(session);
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
      await closeDialogs(session);
    }
    console.log(`# the CapCut dialog's statuses: ${JSON.stringify(end.statuses)}`);
    assert(end.folder, `no draft: ${end.error}`);
    const { record, drawnFrom } = await cardRecord(session);
    assert(drawnFrom === "Rivers feed the fields" && record.path !== before.path, `record ${JSON.stringify(record)}`);
    const content = fs.readFileSync(path.join(end.folder, "draft_content.json"), "utf8");
    assert(content.includes(JSON.stringify(path.basename(record.path)).slice(1, -1)), `the draft does not name ${record.path}`);
  });

  await check("the preview's proxy of scene 1 shows the drawn card", async () => {
    await closeDialogs(session);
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
    const proxyFrame = middleOf(proxies[0].p, "proxy");
    const { record, words } = await cardRecord(session);
    assert(record?.path, "the card has no drawn clip");
    const drawn = psnr(proxyFrame, middleOf(record.path, "clip-now"));
    const plain = psnr(proxyFrame, await renderersCard(session, words, "proxy-renderer"));
    console.log(`# PSNR of the proxy against the drawn clip: ${drawn} dB, against the renderer's card: ${plain} dB`);
    assert(drawn >= 30 && drawn > plain + 5, `the proxy does not show the drawn card (${drawn} against ${plain} dB)`);
  });
} catch (e) {
  w.fail("the export run", e);
}
await w.finish();
