// The Visuals stage in the real window: a voiced two-scene project has its first shot filled by a file from the disk
// (the file dialog answered from the test's queue) and its second by a stock pick from a loopback fake of Pexels;
// "Aim the camera" looks at the pictures through a loopback fake of the vision model and writes a keyed move on the
// picked shot while the user's own move stays; the stage looks finished in both themes at two window sizes; and the
// Timeline's Live mode plays a scene with its caption, the spoken word in the highlight colour. Then each shot editor
// opened from a shot makes one edit that reaches the saved project (a treatment is drawn again, a card or chart
// loses its old drawing): a heading the
// language model suggests, the talking host, a card's backdrop and background for every graphic, a bar race, a map's
// move and vehicle (its card and caption box showing the title it draws, its editor only the fields of its move), a
// stick-figure shot's card showing its tag while the stage names the stick figures it draws, and Preview all's style anchor, inline editor, word marks and stock search.
// The story bible's chapters head their scenes inside the list, and re-planning one asks first. A source the user
// picks for a scene the director never planned is not credited to the director. "Cut the video" finds
// the beat of music six hours long (WAV) and two hours long (MP3), made at run time, reading only what the video plays.
// Run by scripts/test.d/window.sh:
//   node tests/window/visuals_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { assert, psnrOfPictures, startWindowRun, unfinishedScript } from "./harness.mjs";
import { longMp3, longWav } from "./longAudio.mjs";

const NARRATION = [
  "The harbour woke before dawn as the fishing boats slipped out past the lighthouse.",
  "By noon a storm rolled in from the west and the sea turned grey and wild.",
];

const scratchDir = fs.mkdtempSync("/tmp/visuals-e2e-");
const still = (name, colour) => {
  const file = path.join(scratchDir, name);
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", `color=c=${colour}:s=640x360`, "-frames:v", "1", "-y", file]);
  return file;
};
const uploaded = still("upload.png", "navy");
const photoBytes = fs.readFileSync(still("photo.jpg", "teal"));

// Pexels: every search answers two photos whose files are served by the same fake.
const requests = [];
const pexels = http.createServer((req, res) => {
  requests.push({ path: req.url, authorization: req.headers.authorization ?? "" });
  if (req.url.startsWith("/files/")) {
    res.writeHead(200, { "content-type": "image/jpeg", "content-length": photoBytes.length }).end(photoBytes);
    return;
  }
  if (req.headers.authorization !== "pexels-test-key" || !req.url.startsWith("/v1/search")) {
    res.writeHead(401, { "content-type": "application/json" }).end('{"error":"unauthorized"}');
    return;
  }
  const base = `http://127.0.0.1:${pexels.address().port}`;
  const photos = [1, 2].map((n) => ({
    id: 500 + n,
    width: 1920,
    height: 1080,
    url: `https://www.pexels.com/photo/${n}/`,
    photographer: "Fake Photographer",
    alt: "stormy sea",
    src: { large2x: `${base}/files/${n}.jpg`, medium: `${base}/files/${n}.jpg` },
  }));
  res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify({ photos, page: 1, per_page: 15 }));
});
await new Promise((resolve) => pexels.listen(0, "127.0.0.1", resolve));

// The vision model (an OpenAI-style chat service): every picture sent shows a lighthouse and boats. The same fake
// is the language model that writes headings.
const looks = [];
const headingAsks = [];
const HEADING = "the fishing boats slipped out";
const vision = http.createServer((req, res) => {
  const chunks = [];
  req.on("data", (c) => chunks.push(c));
  req.on("end", () => {
    looks.push({ path: req.url, authorization: req.headers.authorization ?? "" });
    if (req.method !== "POST" || !req.url.endsWith("/chat/completions")) {
      res.writeHead(404, { "content-type": "application/json" }).end('{"error":{"message":"not found"}}');
      return;
    }
    const content = JSON.parse(Buffer.concat(chunks).toString("utf8")).messages?.[0]?.content ?? [];
    if (typeof content === "string") {
      // A text chat: the heading writer, answered with a phrase the first scene says.
      headingAsks.push(content);
      const answer = {
        choices: [{ message: { role: "assistant", content: JSON.stringify({ headings: [{ text: HEADING }] }) }, finish_reason: "stop" }],
        usage: { prompt_tokens: 100, completion_tokens: 20 },
      };
      res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
      return;
    }
    const count = content.filter((part) => part.type === "image_url").length;
    const pictures = Array.from({ length: count }, (_, n) => ({
      n,
      things: [
        { label: "lighthouse", box_2d: [100, 650, 600, 900] },
        { label: "boats", box_2d: [550, 100, 900, 450] },
      ],
    }));
    const answer = {
      choices: [{ message: { role: "assistant", content: JSON.stringify({ pictures }) }, finish_reason: "stop" }],
      usage: { prompt_tokens: 100, completion_tokens: 20 },
    };
    res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
  });
});
await new Promise((resolve) => vision.listen(0, "127.0.0.1", resolve));

const w = await startWindowRun({
  env: {
    LUMARRO_ENDPOINTS: `pexels=http://127.0.0.1:${pexels.address().port},gemini=http://127.0.0.1:${vision.address().port}`,
  },
  cleanup: [
    () => new Promise((r) => pexels.close(r)),
    () => new Promise((r) => vision.close(r)),
    () => fs.rmSync(scratchDir, { recursive: true, force: true }),
  ],
});
const { driver, sync, waitFor, check, screenshot } = w;

const wordsOf = (text) =>
  text.split(/\s+/).map((word, i) => ({ word, startMs: i * 380, endMs: i * 380 + 300 }));
const shotOf = (sceneIndex, shotIndex) =>
  `return window.__lumarroTest.openProjectNow().scenes[${sceneIndex}].shots[${shotIndex}]`;

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  await w.invoke(session, "keychain_set", { key: "PEXELS_API_KEY", value: "pexels-test-key" });
  await w.invoke(session, "keychain_set", { key: "GEMINI_API_KEY", value: "gemini-test-key" });
  const take = path.join(w.scratch, "take.wav");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", "6", "-y", take]);
  const PROJECT = {
    id: "visuals-e2e",
    title: "A harbour in a storm",
    schemaVersion: 1,
    aspectRatio: "16:9",
    fps: 30,
    chunkMode: "auto",
    sourceMode: "ai-director",
    script: NARRATION.join("\n\n"),
    director: {
      pacing: "standard",
      palette: ["stock-image"],
      directMotion: true,
      transitionsEnabled: false,
      directTransitions: true,
      maxShotsPerScene: 4,
      openingHook: false,
      photoTreatments: false,
      storyContinuity: false,
    },
    auto: { enabled: false, imageProvider: "replicate", imageModel: "", stockProvider: "pexels", continueOnError: true },
    llm: { provider: "gemini", model: "gemini-2.5-flash" },
    host: { characterId: "anchor", place: "left" },
    storyBible: {
      logline: "A fishing town rides out a storm.",
      look: { palette: "", lighting: "", texture: "" },
      locations: [],
      characters: [],
      sequences: [],
      chapters: [
        { from: 1, title: "Leaving harbour" },
        { from: 2, title: "" },
      ],
      hooks: [],
    },
    scenes: NARRATION.map((narration, index) => ({
      id: `scene_${index + 1}`,
      index,
      narration,
      visualPrompt: narration,
      audio: { path: take, durationMs: 6000 },
      words: wordsOf(narration),
      shots: [
        { id: `s${index}a`, footage: "ai-image", visualPrompt: "boats leaving a harbour at dawn", weight: 1, fromWord: 0 },
        { id: `s${index}b`, footage: "stock-image", visualPrompt: "stormy sea", weight: 1, fromWord: 7 },
      ],
    })),
  };
  await w.saveProject(session, PROJECT);
  session = await w.openProjectStage(session, PROJECT.id, "visuals");
  await waitFor(session, `return document.querySelector('[data-stage="visuals"]') !== null`, "the Visuals stage");

  await check("the stage says what it shows and what is missing", async () => {
    const state = await sync(
      session,
      `return { line: document.querySelector("#visuals-line").textContent,
                ready: document.querySelector("#shots-ready").textContent,
                chip: document.querySelector('[data-visuals-scene="1"] [data-status-chip]').textContent }`,
    );
    assert(state.line === "2 scenes cut into 4 shots by the director", JSON.stringify(state));
    assert(state.ready === "0 of 4 shots have a picture", JSON.stringify(state));
    assert(state.chip === "2 of 2 missing", JSON.stringify(state));
    // The AI pictures come from Replicate, whose key was never stored.
    await waitFor(
      session,
      `return [...document.querySelectorAll('[data-stage="visuals"] [role="alert"]')].some((a) => a.textContent
        === "No API key for Replicate. Add it in Settings, or pick another provider in the sidebar.")`,
      "the header's key warning",
    );
  });

  await check("the chapters head their scenes in the list, and re-planning one asks first", async () => {
    const heads = await sync(
      session,
      `return [...document.querySelectorAll("#visuals-scenes > [data-chapter]")].map((li) => ({
         text: li.textContent, next: li.nextElementSibling?.dataset.visualsScene }))`,
    );
    assert(heads.length === 2, JSON.stringify(heads));
    assert(heads[0].text.startsWith("01Leaving harbourScene 1Re-plan this chapter") && heads[0].next === "1", JSON.stringify(heads));
    assert(heads[1].text.startsWith("02Chapter 2Scene 2Re-plan this chapter") && heads[1].next === "2", JSON.stringify(heads));
    assert(await sync(session, `return document.querySelector("#chapters-panel") === null`), "a separate chapters panel");
    const before = await sync(session, `return JSON.stringify(window.__lumarroTest.openProjectNow().scenes[1].shots)`);
    await sync(session, `document.querySelector('[data-chapter="2"] button').click(); return true`);
    await waitFor(session, `return document.querySelector("#visuals-ask") !== null`, "the re-plan question");
    const ask = await sync(session, `return document.querySelector("#visuals-ask").textContent`);
    assert(
      ask.includes("New shots for this scene replace the ones there now, pictures included. The rest of the video is not touched."),
      ask,
    );
    await sync(session, `[...document.querySelectorAll("#visuals-ask button")].find((b) => b.textContent === "Cancel").click(); return true`);
    await waitFor(session, `return document.querySelector("#visuals-ask") === null`, "the question closed");
    const after = await sync(session, `return JSON.stringify(window.__lumarroTest.openProjectNow().scenes[1].shots)`);
    assert(after === before, "the chapter was re-planned after Cancel");
  });

  await check("a file from the disk fills the first shot", async () => {
    await w.queueDialogs(session, [uploaded]);
    await driver.click(session, '[data-visuals-scene="1"] [data-action="upload"]');
    await waitFor(session, `${shotOf(0, 0)}.visual?.path`, "the uploaded picture", 30000);
    const visual = await sync(session, `${shotOf(0, 0)}.visual`);
    assert(fs.existsSync(visual.path) && visual.source === "upload", JSON.stringify(visual));
    // The card shows the shot's thumbnail once it is in view.
    const shown = `const img = document.querySelector('[data-visuals-scene="1"] [data-shot-picture] img');
       return img && img.complete && img.naturalWidth > 0 ? img.getAttribute("src") : null`;
    await waitFor(session, shown, "the shot's thumbnail", 20000).catch(async (e) => {
      const html = await sync(session, `return document.querySelector('[data-visuals-scene="1"] [data-shot-picture]').outerHTML`);
      throw new Error(`${e instanceof Error ? e.message : e}: ${html}`);
    });
  });

  await check("a stock pick from the search fills the second shot", async () => {
    await driver.click(session, '[data-visuals-scene="1"] [data-shot-tile="2"]');
    await driver.click(session, '[data-visuals-scene="1"] [data-editor="stock"]');
    await waitFor(session, `return document.querySelector("#stock-results [data-stock-hit]") !== null`, "stock results", 30000);
    const search = requests.find((r) => r.path.startsWith("/v1/search"));
    assert(search && decodeURIComponent(search.path.replaceAll("+", " ")).includes("stormy sea"), JSON.stringify(requests));
    await driver.click(session, "#stock-results [data-stock-hit]");
    await waitFor(session, `${shotOf(0, 1)}.visual?.path`, "the picked photo", 30000);
    const visual = await sync(session, `${shotOf(0, 1)}.visual`);
    assert(fs.existsSync(visual.path) && visual.source === "pexels", JSON.stringify(visual));
    assert(visual.attribution?.includes("Fake Photographer"), JSON.stringify(visual));
    await driver.click(session, "#shot-editor-done");
    const ready = await sync(session, `return document.querySelector("#shots-ready").textContent`);
    assert(ready === "2 of 4 shots have a picture", ready);
  });

  await check("Aim the camera writes a keyed move from what the vision model saw and keeps the user's move", async () => {
    const own = { enabled: true, startZoom: 1.3, endZoom: 1, startX: 0.2, endX: 0.8, startY: 0.5, endY: 0.5, by: "user" };
    await sync(session, `window.__lumarroTest.editShot("scene_1", "s0a", { animation: { kenBurns: ${JSON.stringify(own)} } }); return true`);
    await driver.click(session, "#aim-camera");
    await waitFor(session, `return document.querySelector('[data-tool-note="camera"]') !== null`, "the camera note", 60000);
    const note = await sync(session, `return [...document.querySelectorAll('[data-tool-note="camera"]')].map((n) => n.textContent)`);
    assert(looks.length >= 1 && looks[0].authorization === "Bearer gemini-test-key", JSON.stringify(looks));
    const picked = await sync(session, `${shotOf(0, 1)}`);
    const move = picked.animation?.kenBurns;
    assert(move?.by === "camera" && Array.isArray(move.keys) && move.keys.length > 0, JSON.stringify(move));
    assert(picked.visual.things?.some((t) => t.label === "lighthouse"), JSON.stringify(picked.visual));
    const kept = await sync(session, `${shotOf(0, 0)}.animation.kenBurns`);
    const sorted = (o) => JSON.stringify(Object.entries(o).sort(([a], [b]) => (a < b ? -1 : 1)));
    assert(sorted(kept) === sorted(own), `the user's move changed: ${JSON.stringify(kept)}`);
    assert(note[0] === "Camera aimed on 1 shot", JSON.stringify(note));
  });

  await check("Cut the video draws the wipes its cuts call for, and says so", async () => {
    // The editor's hand is off, so that only the user's own wipe is placed (the checks after this one play plain cuts).
    // (The Cuts tool's first choice, before the cut style.)
    await sync(session, `const s = document.querySelector("#cut-video").parentElement.querySelector("select");
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(s, "off");
      s.dispatchEvent(new Event("change", { bubbles: true })); return null;`);
    await waitFor(session, `return window.__lumarroTest.openProjectNow().editing === "off"`, "the editor's hand off");
    // Every line the Cuts tool shows while it works is kept. The wipe is set and the tool started in one turn, before
    // the stage's own redraw would draw the wipe.
    const seen = await sync(
      session,
      `window.__cutLines = [];
       new MutationObserver(() => {
         const line = document.querySelector("#cut-video")?.parentElement?.querySelector('[role="status"]')?.textContent;
         if (line && window.__cutLines.at(-1) !== line) window.__cutLines.push(line);
       }).observe(document.body, { subtree: true, childList: true, characterData: true });
       window.__lumarroTest.editShot("scene_1", "s0b", { transition: "ink", transitionBy: "user" });
       document.querySelector("#cut-video").click();
       return window.__lumarroTest.openProjectNow().doodleClips?.ink?.path ?? null`,
    );
    assert(seen === null, `the wipe was drawn before the cut: ${seen}`);
    await waitFor(session, `return document.querySelector('[data-tool-note="cuts"]') !== null`, "the cuts note", 180000);
    const lines = await sync(session, `return window.__cutLines`);
    assert(lines.some((l) => l.endsWith("Cutting…")) && lines.some((l) => l.endsWith("Drawing the wipes…")), JSON.stringify(lines));
    const wipe = await sync(session, `return window.__lumarroTest.openProjectNow().doodleClips?.ink?.path ?? null`);
    assert(wipe && fs.existsSync(wipe), `no drawn wipe: ${wipe}`);
    await sync(session, `window.__lumarroTest.editShot("scene_1", "s0b", { transition: undefined, transitionBy: undefined }); return true`);
  });

  await check("the Visuals stage looks finished in both themes at 1360×860 and 1080×700", async () => {
    await w.looksFinished(session, "visuals-stage");
  });

  await check("the Timeline's Live mode plays a scene with its caption", async () => {
    await driver.click(session, '[data-stage-tab="timeline"]');
    await waitFor(session, `return document.querySelector('[data-preview-mode="live"]') !== null`, "the preview");
    await driver.click(session, '[data-preview-mode="live"]');
    await waitFor(session, `return document.querySelector("#live-stage") !== null`, "the live stage");
    await driver.click(session, "#transport-play");
    await waitFor(session, `return Number(document.querySelector("#live-stage").dataset.liveMs) > 1200`, "playback", 20000);
    await driver.click(session, "#transport-play");
    // Paused, the playhead is moved to 1.3 s, where the fourth word of the first caption is being said.
    await sync(
      session,
      `const scrub = document.querySelector("#transport-scrub");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(scrub, "1300");
       scrub.dispatchEvent(new Event("input", { bubbles: true }));
       return true;`,
    );
    await waitFor(session, `return document.querySelector("#live-stage").dataset.liveMs === "1300"`, "the playhead at 1.3 s");
    // The caption's spoken word is drawn in the highlight colour (#FFE44D) over the shot's picture (navy or teal).
    const seen = await sync(
      session,
      `const c = document.querySelector("#live-stage");
       const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
       let word = 0, picture = 0;
       for (let i = 0; i < d.length; i += 4) {
         if (d[i] > 220 && d[i + 1] > 200 && d[i + 2] < 120) word++;
         if (d[i] < 20 && d[i + 2] > 100) picture++;
       }
       return { word, picture, ms: Number(c.dataset.liveMs), w: c.width };`,
    );
    assert(seen.word > 50, `no highlighted word: ${JSON.stringify(seen)}`);
    assert(seen.picture > seen.w * 100, `the shot's picture is not shown: ${JSON.stringify(seen)}`);
    await screenshot(session, "visuals-live-stage.png");
  });

  await check("the live stage paints the colour look as the engine's own canvas does, on a picture leaving under a dissolve too", async () => {
    const frame = async (name, t, options) => {
      const url = await driver.run(
        session,
        `const [t, options, done] = arguments;
         window.__lumarroTest.liveFrameImage(t, 480, 270, options).then(done, (e) => done("error: " + e));`,
        [t, options],
      );
      assert(String(url).startsWith("data:image/png;base64,"), String(url).slice(0, 200));
      const file = path.join(w.artifacts, `visuals-live-${name}.png`);
      fs.writeFileSync(file, Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
      return file;
    };
    // The frame at 1.3 s with a graded look, grain, vignette and bars, on the stage's canvas and the engine's default.
    const finish = { grain: "heavy", vignette: "strong", letterbox: true };
    const look = { preset: "vintage", ...finish };
    const own = await frame("own", 1300, { look });
    const engine = await frame("engine", 1300, { look, defaultCanvas: true });
    const ungraded = await frame("ungraded", 1300, { look: { preset: "none", ...finish } });
    const same = psnrOfPictures(own, engine);
    const graded = psnrOfPictures(own, ungraded);
    assert(same >= 40, `the two canvases differ: ${same} dB`);
    assert(graded < 32, `the colour look is not painted: ${graded} dB from the ungraded frame`);
    // As a dissolve begins, the frame is still the picture before the cut, graded as it was. Compared 4 px in from
    // the edges, where the engine's filter softens the border.
    const inner = (file) => {
      const out = file.replace(/\.png$/, "-inner.png");
      execFileSync("ffmpeg", ["-v", "error", "-i", file, "-vf", "crop=iw-8:ih-8", "-y", out]);
      return out;
    };
    const cut = { look: { preset: "vintage" }, transition: "dissolve", fromShot: 1, without: ["captions"] };
    const leaving = psnrOfPictures(inner(await frame("cut", 0, cut)), inner(await frame("before-cut", -1, cut)));
    assert(leaving >= 40, `the picture leaving under the dissolve changes its look: ${leaving} dB`);
  });

  // ---- the shot editors ----
  const setField = (selector, value) =>
    sync(
      session,
      `const el = document.querySelector(${JSON.stringify(selector)});
       if (!el) throw new Error("no " + ${JSON.stringify(selector)});
       Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, ${JSON.stringify(value)});
       el.dispatchEvent(new Event("input", { bubbles: true }));
       el.dispatchEvent(new Event("change", { bubbles: true }));
       return true;`,
    );
  const clickText = (scope, text) =>
    sync(
      session,
      `const b = [...document.querySelectorAll(${JSON.stringify(scope + " button")})].find((x) => x.textContent.trim() === ${JSON.stringify(text)});
       if (!b) throw new Error("no button " + ${JSON.stringify(text)});
       b.click();
       return true;`,
    );
  // The project as saved on disk, once it holds what `test` looks for.
  const saved = async (what, test) => {
    const deadline = Date.now() + w.patience(20000);
    let last;
    while (Date.now() < deadline) {
      last = await w.invoke(session, "project_load", { id: PROJECT.id });
      if (test(last.project ?? last)) return last.project ?? last;
      await new Promise((r) => setTimeout(r, 250));
    }
    throw new Error(`${what} is not in project.json: ${JSON.stringify(last).slice(0, 600)}`);
  };
  // An editor looks finished in both themes at both sizes; the rail's theme switch lies under the dialog's
  // backdrop, so it is pressed from the page.
  // `shown`, when given, is a selector of what is scrolled into view for each picture.
  const editorLooksFinished = async (prefix, shown) => {
    const problems = [];
    for (const [width, height] of [
      [1360, 860],
      [1080, 700],
    ]) {
      await w.resize(session, width, height);
      for (const dark of [false, true]) {
        await sync(session, `if (document.documentElement.classList.contains("dark") !== ${dark})
          document.querySelector("#theme").click(); return null;`);
        await waitFor(session, `return document.documentElement.classList.contains("dark") === ${dark}`, "the theme");
        if (shown) await sync(session, `document.querySelector(${JSON.stringify(shown)}).scrollIntoView({ block: "center" }); return null;`);
        problems.push(...(await sync(session, unfinishedScript)).map((p) => `${width} ${dark ? "dark" : "light"}: ${p}`));
        await screenshot(session, `${prefix}-${width}-${dark ? "dark" : "light"}.png`);
      }
    }
    await sync(session, `if (document.documentElement.classList.contains("dark")) document.querySelector("#theme").click(); return null;`);
    await w.resize(session, 1360, 860);
    assert(problems.length === 0, problems.join("; "));
  };
  const openEditor = async (scene, tile, editor) => {
    // A check that failed may have left a dialog open.
    await sync(
      session,
      `document.querySelector("#shot-editor-done")?.click();
       document.querySelector("#preview-all footer button:last-child")?.click();
       return true`,
    );
    if (tile > 1 || (await sync(session, `return !!document.querySelector('[data-visuals-scene="${scene}"] [data-shot-tile]')`)))
      await driver.click(session, `[data-visuals-scene="${scene}"] [data-shot-tile="${tile}"]`);
    // A click that a closing dialog or a redrawn card took does not open the editor: as a user would, the check
    // clicks again, three times at most.
    const opened = `return document.querySelector('#shot-editor[data-editor-open="${editor}"]') !== null`;
    for (let tries = 1; ; tries++) {
      if (tries > 1 && (await sync(session, opened))) break;
      await driver.click(session, `[data-visuals-scene="${scene}"] [data-editor="${editor}"]`);
      const open = await waitFor(session, opened, `the ${editor} editor`, tries < 3 ? 15000 : 60000).then(() => true, (e) => {
        if (tries >= 3) throw e;
        return false;
      });
      if (open) break;
    }
  };
  // A drawing the card and chart had before their edits (the treatment check above shows a real one drawn).
  const OLD_CLIP = { path: path.join(scratchDir, "old-card.webm"), key: "before the edit" };
  const OLD_DRAWING = { kind: "video", source: "graphic", path: path.join(scratchDir, "old-chart.webm"), screenSig: "before" };
  const closeEditor = async () => {
    await driver.click(session, "#shot-editor-done");
    await waitFor(session, `return document.querySelector("#shot-editor") === null`, "the editor closed");
  };

  await check("the photo treatment & heading editor puts the language model's heading on a picture and draws it", async () => {
    await driver.click(session, '[data-stage-tab="visuals"]');
    await waitFor(session, `return document.querySelector('[data-visuals-scene="1"]') !== null`, "the Visuals stage");
    await openEditor(1, 1, "treatment");
    await setField('#shot-editor select[aria-label="Treatment"]', "headline");
    await driver.click(session, "#treatment-suggest");
    await waitFor(
      session,
      `return document.querySelector('[data-treatment-slot="text"]')?.value === ${JSON.stringify(HEADING)}`,
      "the suggested heading",
      30000,
    );
    assert(headingAsks.length === 1 && headingAsks[0].includes("editor of a narrated documentary"), `${headingAsks.length} asks`);
    const p = await saved("the heading", (q) => q.scenes[0].shots[0].photoTreatment?.text === HEADING);
    assert(p.scenes[0].shots[0].photoTreatment.kind === "headline", JSON.stringify(p.scenes[0].shots[0].photoTreatment));
    await editorLooksFinished("visuals-treatment-editor");
    // Closed, the editor's looping preview leaves the page to the drawing.
    await closeEditor();
    await waitFor(session, `${shotOf(0, 0)}.treatmentClip?.path`, "the drawn treatment", 180000);
  });

  await check("the card editor's backdrop and background reach every card, and its old drawing goes", async () => {
    await sync(
      session,
      `window.__lumarroTest.editShot("scene_2", "s1b", { footage: "motion-graphic", graphicText: "A storm rolled in", graphicTemplate: "statement", visual: undefined, cardClip: ${JSON.stringify(OLD_CLIP)} }); return true`,
    );
    await openEditor(2, 2, "card");
    await setField('#shot-editor select[aria-label="Backdrop"]', "glow");
    await setField('#shot-editor select[aria-label="Icon"]', "anchor");
    await setField("#card-background", "#203040");
    await driver.click(session, "#card-background-all");
    const p = await saved("the card's look", (q) => q.cardBackground === "#203040" && q.scenes[1].shots[1].graphicBackdrop === "glow");
    assert(p.scenes[1].shots[1].graphicIcon === "anchor", JSON.stringify(p.scenes[1].shots[1]));
    // What was drawn before the edit is gone, so the card is drawn again.
    assert(p.scenes[1].shots[1].cardClip?.path !== OLD_CLIP.path, JSON.stringify(p.scenes[1].shots[1].cardClip));
    await editorLooksFinished("visuals-card-editor");
    await closeEditor();
  });

  await check("the chart editor makes a bar race with its stages and start values, and its old drawing goes", async () => {
    const chart = { kind: "bar", title: "Boats out", points: [{ label: "Monday", value: 12 }, { label: "Tuesday", value: 30 }] };
    await sync(
      session,
      `window.__lumarroTest.editShot("scene_2", "s1a", { footage: "chart", chart: ${JSON.stringify(chart)}, visual: ${JSON.stringify(OLD_DRAWING)} }); return true`,
    );
    await openEditor(2, 1, "graphic");
    await setField('#shot-editor select[aria-label="Design"]', "race");
    await setField('#shot-editor [aria-label="First stage"]', "Spring");
    await setField('#shot-editor [aria-label="Second stage"]', "Autumn");
    await setField('#shot-editor [aria-label="Before 1"]', "4");
    await setField('#shot-editor [aria-label="Unit"]', "boats");
    const p = await saved("the race", (q) => q.scenes[1].shots[0].chart?.unit === "boats");
    const saidChart = p.scenes[1].shots[0].chart;
    assert(
      saidChart.kind === "race" && saidChart.stages.join() === "Spring,Autumn" && saidChart.points[0].from === 4,
      JSON.stringify(saidChart),
    );
    assert(p.scenes[1].shots[0].visual?.path !== OLD_DRAWING.path, JSON.stringify(p.scenes[1].shots[0].visual));
    await editorLooksFinished("visuals-chart-editor");
    await closeEditor();
  });

  await check("the map editor's move, vehicle and places reach the saved map", async () => {
    const map = { kind: "pins", places: ["Lisbon", "Porto"] };
    await sync(
      session,
      `window.__lumarroTest.editShot("scene_2", "s1a", { footage: "map", chart: undefined, map: ${JSON.stringify(map)}, visual: undefined }); return true`,
    );
    // Without a caption of its own the map draws the shot's prompt: its card and its editor's caption box say so.
    const cardTitle = `return document.querySelector('[data-visuals-scene="2"] [data-shot-title]')?.textContent`;
    await waitFor(session, `${cardTitle} === "boats leaving a harbour at dawn"`, "the map's drawn title on its card");
    await openEditor(2, 1, "graphic");
    const caption = await sync(session, `return document.querySelector('#shot-editor [aria-label="Caption"]').value`);
    assert(caption === "boats leaving a harbour at dawn", caption);
    const fields = `return [...document.querySelectorAll("#shot-editor [aria-label]")].map((e) => e.getAttribute("aria-label"))`;
    await setField('#shot-editor select[aria-label="Move"]', "route");
    await setField('#shot-editor select[aria-label="Vehicle"]', "ship");
    await setField('#shot-editor [aria-label="Places"]', "Lisbon, Porto, Vigo");
    await setField('#shot-editor [aria-label="Caption"]', "Along the coast");
    const p = await saved("the route", (q) => q.scenes[1].shots[0].map?.label === "Along the coast");
    const savedMap = p.scenes[1].shots[0].map;
    assert(
      savedMap.kind === "route" && savedMap.vehicle === "ship" && savedMap.places.join() === "Lisbon,Porto,Vigo",
      JSON.stringify(savedMap),
    );
    // A route writes no figures: it offers no prefix or unit; a map shaded by value does.
    const route = await sync(session, fields);
    assert(!route.includes("Prefix") && !route.includes("Unit") && route.includes("Vehicle"), JSON.stringify(route));
    await editorLooksFinished("visuals-map-editor");
    await setField('#shot-editor select[aria-label="Move"]', "shade");
    const shade = await sync(session, fields);
    assert(shade.includes("Prefix") && shade.includes("Unit") && !shade.includes("Vehicle"), JSON.stringify(shade));
    await closeEditor();
    await waitFor(session, `${cardTitle} === "Along the coast"`, "the map's caption on its card");
  });

  await check("a stick-figure shot's card shows the tag its scene draws, and the stage names the stick figures it draws", async () => {
    const figures = { tag: "Storm day", groups: [{ who: "soldier", count: 2, side: "left" }], objects: [], labels: [] };
    // Every text the line of the graphics drawn takes: the shot without its drawing is drawn again a moment later.
    await sync(session, `const line = document.querySelector("#graphics-drawn");
      window.__drawnLines = [line.textContent];
      window.__drawnWatch = new MutationObserver(() => window.__drawnLines.push(line.textContent));
      window.__drawnWatch.observe(line, { childList: true, characterData: true, subtree: true });
      return null;`);
    await sync(
      session,
      `window.__lumarroTest.editShot("scene_2", "s1a", { footage: "figures", map: undefined, figures: ${JSON.stringify(figures)}, visual: undefined }); return true`,
    );
    try {
      const cardTitle = `return document.querySelector('[data-visuals-scene="2"] [data-shot-title]')?.textContent`;
      await waitFor(session, `${cardTitle} === "Storm day"`, "the figure scene's tag on its card");
      await waitFor(session, `return window.__lumarroTest.openProjectNow().scenes[1].shots[0].visual?.source === "graphic"`,
        "the stick figures to be drawn", 120000);
      await sync(session, `window.__drawnWatch.disconnect(); return null;`);
      const lines = await sync(session, `return window.__drawnLines`);
      assert(lines.includes("Drawing scene 2 stick figures") && !lines.some((l) => l.includes("chart, map or timeline")),
        `the line said ${JSON.stringify([...new Set(lines)])}`);
      await editorLooksFinished("visuals-figure-card", '[data-visuals-scene="2"]');
    } finally {
      // The map the checks after this one edit.
      await sync(
        session,
        `window.__lumarroTest.editShot("scene_2", "s1a", { footage: "map", figures: undefined, map: ${JSON.stringify({ kind: "route", places: ["Lisbon", "Porto"], label: "Along the coast" })} }); return true`,
      );
    }
  });

  await check("Preview all makes a picture the style anchor and edits a data shot in place", async () => {
    await driver.click(session, "#preview-all-scenes");
    await waitFor(session, `return document.querySelector("#preview-all") !== null`, "Preview all");
    await driver.click(session, '#preview-all [data-preview-shot="1"] [data-action="style-anchor"]');
    const p = await saved("the style anchor", (q) => q.styleLock?.enabled === true && !!q.styleLock.image);
    assert(fs.existsSync(p.styleLock.image), JSON.stringify(p.styleLock));
    // The narration carries the two shots' word marks, numbered where each cut lands.
    const cuts = await sync(session, `return [...document.querySelectorAll("#preview-all [data-narration-marks] [data-cut]")].map((c) => c.nextElementSibling.textContent)`);
    const words = NARRATION[0].split(" ");
    assert(cuts.join("|") === `${words[0]}|${words[7]}`, JSON.stringify(cuts));
    // The stock shot's search opens in front of Preview all.
    await driver.click(session, '#preview-all [data-preview-shot="2"] [data-action="search"]');
    await waitFor(session, `return document.querySelector("#stock-results [data-stock-hit]") !== null`, "stock results", 30000);
    const onTop = await sync(
      session,
      `const r = document.querySelector("#shot-editor").getBoundingClientRect();
       return document.querySelector("#shot-editor").contains(document.elementFromPoint(r.x + r.width / 2, r.y + 20))`,
    );
    assert(onTop, "the stock search is hidden behind Preview all");
    await driver.click(session, "#shot-editor-done");
    await waitFor(session, `return document.querySelector("#shot-editor") === null`, "the search closed");
    await driver.click(session, '#preview-all [aria-label="Next scene"]');
    await waitFor(session, `return document.querySelector('#preview-all [data-preview-editor="graphic"]') !== null`, "the map's editor");
    // A data graphic shows whether it is drawn yet (its clip may be queued or under way already), and offers its
    // drawing.
    const map = await sync(
      session,
      `const f = document.querySelector('#preview-all [data-preview-shot="1"]');
       return { chip: f.querySelector("[data-status-chip]")?.textContent, draw: f.querySelector('[data-action="draw"]')?.textContent }`,
    );
    assert(["To draw", "Not drawn", "Drawing…", "Drawn", "Working…"].includes(map.chip) && ["Draw", "Redraw"].includes(map.draw), JSON.stringify(map));
    await setField('#preview-all [aria-label="Caption"]', "Down the coast");
    await saved("the caption edited in Preview all", (q) => q.scenes[1].shots[0].map?.label === "Down the coast");
    await editorLooksFinished("visuals-preview-all");
    await driver.click(session, "#preview-all footer button:last-child");
  });
  await check("the timeline editor adds events up to the timeline's limit", async () => {
    const timeline = { title: "The storm", events: [{ when: "1900", label: "The first boats" }] };
    await sync(
      session,
      `window.__lumarroTest.editShot("scene_2", "s1a", { footage: "timeline", map: undefined, timeline: ${JSON.stringify(timeline)}, visual: undefined }); return true`,
    );
    await openEditor(2, 1, "graphic");
    await driver.click(session, "#timeline-add-event");
    await setField('#shot-editor [aria-label="When 2"]', "1912");
    await setField('#shot-editor [aria-label="What happened 2"]', "The great storm");
    const p = await saved("the new event", (q) => q.scenes[1].shots[0].timeline?.events?.[1]?.label === "The great storm");
    const added = p.scenes[1].shots[0].timeline.events[1];
    assert(added.when === "1912" && added.label === "The great storm", JSON.stringify(p.scenes[1].shots[0].timeline));
    await editorLooksFinished("visuals-timeline-editor");
    for (let n = 3; n <= 6; n++) await driver.click(session, "#timeline-add-event");
    await waitFor(session, `return document.querySelectorAll('#shot-editor [aria-label^="When "]').length === 6
      && document.querySelector("#timeline-add-event") === null`, "six events and no more");
    await closeEditor();
  });

  // Last: once switched on, the host is drawn in the background, which would hold up the drawings checked above.
  await check("the talking host editor sets the scene's host as the user's", async () => {
    await openEditor(2, 1, "host");
    await driver.click(session, "#host-on");
    await clickText("[data-host-editor]", "Corner");
    await setField('[data-host-beat="0"] select[aria-label="Gesture"]', "shrug");
    const p = await saved("the scene's host", (q) => q.scenes[1].host?.beats?.[0]?.pose === "shrug");
    const host = p.scenes[1].host;
    assert(host.on === true && host.place === "corner" && host.by === "user", JSON.stringify(host));
    await editorLooksFinished("visuals-host-editor");
    await clickText("[data-host-editor]", "Switch off everywhere");
    await saved("the host off everywhere", (q) => q.scenes.every((s) => s.host?.on === false));
    await closeEditor();
  });

  await check("a scene without a shot list switches its source, and loses its picture", async () => {
    const solo = {
      id: "visuals-solo",
      title: "One picture",
      schemaVersion: 1,
      aspectRatio: "16:9",
      fps: 30,
      chunkMode: "auto",
      sourceMode: "ai-image",
      script: NARRATION[0],
      auto: { enabled: false, imageProvider: "replicate", imageModel: "", stockProvider: "pexels", continueOnError: true },
      scenes: [
        {
          id: "solo_1",
          index: 0,
          narration: NARRATION[0],
          visualPrompt: "boats leaving a harbour at dawn",
          audio: { path: path.join(w.scratch, "take.wav"), durationMs: 6000 },
          words: wordsOf(NARRATION[0]),
          visual: { kind: "image", source: "upload", path: uploaded },
        },
      ],
    };
    await w.saveProject(session, solo);
    session = await w.openStage(session, solo.id, "visuals");
    const radio = '[data-visuals-scene="1"] [data-source="stock-image"]';
    await waitFor(session, `return document.querySelector('${radio}') !== null`, "the source switch");
    assert(!(await sync(session, `return document.querySelector('${radio}').disabled`)), "the switch is disabled");
    await driver.click(session, radio);
    await waitFor(session, `return window.__lumarroTest.openProjectNow().scenes[0].shots?.[0]?.footage === "stock-image"`,
      "the scene's own shot");
    const scene = await sync(session, `return window.__lumarroTest.openProjectNow().scenes[0]`);
    assert(scene.shots.length === 1 && !scene.shots[0].visual && !scene.visual, JSON.stringify(scene));
    assert(scene.shots[0].visualPrompt === "boats leaving a harbour at dawn", JSON.stringify(scene.shots[0]));
    await waitFor(session, `return document.querySelector('[data-visuals-scene="1"] [data-status-chip]')?.textContent === "No picture"`,
      "No picture");
  });

  await check("a source picked for a scene the director did not plan is not credited to the director", async () => {
    // The director cut the first scene into two shots; the second it never planned.
    const partly = {
      ...PROJECT,
      id: "visuals-partly-planned",
      title: "Partly planned",
      host: undefined,
      scenes: PROJECT.scenes.map(({ shots, ...scene }, i) => (i === 0 ? { ...scene, shots } : scene)),
    };
    await w.saveProject(session, partly);
    session = await w.openStage(session, partly.id, "visuals");
    const line = `return document.querySelector("#visuals-line")?.textContent`;
    await waitFor(session, `${line} === "1 of 2 scenes cut into 2 shots by the director"`, "the header's line");
    await driver.click(session, '[data-visuals-scene="2"] [data-source="stock-image"]');
    await waitFor(session, `return window.__lumarroTest.openProjectNow().scenes[1].shots?.[0]?.footage === "stock-image"`,
      "the scene's own shot");
    const now = await sync(session, line);
    assert(now === "1 of 2 scenes cut into 2 shots by the director", `the header says ${now}`);
    await w.looksFinished(session, "visuals-picked-source", "#visuals-line");
  });

  await check("Cut the video finds the beat of six hours of WAV and two hours of MP3, reading only what the video plays", async () => {
    // Both files click at 120 bpm for hours; the open project is one scene of 6 s.
    // Each music goes into a copy of the open project under an id of its own, which the page opens afresh.
    const open = await sync(session, `return window.__lumarroTest.openProjectNow()`);
    const { scenesMs } = await sync(session, `return window.__lumarroTest.videoTiming(arguments[0])`, [open]);
    for (const music of [longWav(w.scratch, 6), longMp3(w.scratch, 2)]) {
      const project = { ...open, id: `${open.id}-${path.extname(music).slice(1)}`, musicBeats: undefined };
      project.music = { enabled: true, path: music, name: path.basename(music), volume: 0.2, duck: 0.75 };
      await w.saveProject(session, project);
      session = await w.openStage(session, project.id, "visuals");
      await waitFor(session, `return document.querySelector("#cut-video")?.disabled === false`, "Cut the video");
      await driver.click(session, "#cut-video");
      await waitFor(session, `return window.__lumarroTest.openProjectNow().musicBeats?.key === ${JSON.stringify(music)}`,
        `the beat of ${path.basename(music)}`, 120000);
      const found = await sync(session, `return window.__lumarroTest.openProjectNow().musicBeats`);
      const gaps = found.beats.slice(1).map((b, i) => b - found.beats[i]);
      assert(Math.abs(found.bpm - 120) <= 1 && found.confidence >= 0.35, `${path.basename(music)}: ${JSON.stringify(found)}`);
      assert(gaps.length >= 10 && gaps.every((g) => Math.abs(g - 500) <= 25), `beats ${JSON.stringify(found.beats)}`);
      // What was analysed is the video's own length and a little more, not the file's hours.
      assert(found.durationMs >= scenesMs && found.durationMs <= scenesMs + 11000, `analysed ${found.durationMs} ms of ${scenesMs}`);
      await waitFor(session, `return document.querySelector("#cut-video")?.disabled === false`, "the cut finished", 60000);
      fs.rmSync(music);
    }
  });
} catch (e) {
  w.fail("the Visuals stage run", e);
}
await w.finish();
