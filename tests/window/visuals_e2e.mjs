// The Visuals stage in the real window: a voiced two-scene project has its first shot filled by a file from the disk
// (the file dialog answered from the test's queue) and its second by a stock pick from a loopback fake of Pexels;
// "Aim the camera" looks at the pictures through a loopback fake of the vision model and writes a keyed move on the
// picked shot while the user's own move stays; the stage looks finished in both themes at two window sizes; and the
// Timeline's Live mode plays a scene with its caption, the spoken word in the highlight colour. Run by scripts/test.d/window.sh:
//   node tests/window/visuals_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";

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

// The vision model (an OpenAI-style chat service): every picture sent shows a lighthouse and boats.
const looks = [];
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
} catch (e) {
  w.fail("the Visuals stage run", e);
}
await w.finish();
