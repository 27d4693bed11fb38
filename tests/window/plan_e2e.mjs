// The Plan stage and the automatic run in the real window: a voiced three-scene project is planned by the director
// (the language model is a loopback fake of an OpenAI-style chat service), every scene card then shows its shots,
// the stage looks finished in both themes at two window sizes, and a stock-only automatic run fills every shot from
// a loopback fake of Pexels, ending "done" with every shot's file on disk. A run that plans writes the opening hook
// through the model and draws it, with the time jump it placed; on the Visuals stage, Auto-fill first asks to draw the
// portrait of a person a picture shows. A model that answers no plan is named with why on the Plan stage; the hook's
// "Suggest another" shows what it waits for with a Stop, and a model that is down reads as one sentence within
// seconds; "Plan this scene again" shows its wait, its Stop and its failure on the scene's own card, and the Visuals
// header of a video the director could not plan says so. Run by scripts/test.d/window.sh:
//   node tests/window/plan_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";

const NARRATION = [
  "The harbour woke before dawn as the fishing boats slipped out past the lighthouse.",
  "By noon a storm rolled in from the west and the sea turned grey and wild.",
  "Two days later the last boat came home and the village lit its lamps along the quay.",
];

/** Serves one answer function on a loopback port; answers { url, requests, close }. */
async function serve(answer) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const body = Buffer.concat(chunks).toString("utf8");
      requests.push({ method: req.method, path: req.url, authorization: req.headers.authorization ?? "", body });
      answer(req, body, res);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  // Closing also ends the connections kept alive, so that the next request is refused at once.
  const close = () =>
    new Promise((r) => {
      server.close(r);
      server.closeAllConnections();
    });
  return { url: `http://127.0.0.1:${port}`, requests, close };
}

// How the model behaves: "ok"; "garbage", answering every request with words instead of JSON; "busy", refusing with
// a 429 that asks for 30 s.
let modelMode = "ok";
// The director's model: each scene line of a batch message ("2. [5.0s, needs ...") gets two stock-photo shots.
const model = await serve((req, body, res) => {
  if (req.method !== "POST" || !req.url.endsWith("/chat/completions")) {
    res.writeHead(404, { "content-type": "application/json" }).end('{"error":{"message":"not found"}}');
    return;
  }
  if (modelMode === "busy") {
    res
      .writeHead(429, { "content-type": "application/json", "retry-after": "30" })
      .end('{"error":{"message":"Rate limit reached"}}');
    return;
  }
  if (modelMode === "garbage") {
    const answer = {
      choices: [{ message: { role: "assistant", content: "Sorry, I can't plan that." }, finish_reason: "stop" }],
      usage: { prompt_tokens: 100, completion_tokens: 8 },
    };
    res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
    return;
  }
  const messages = JSON.parse(body).messages ?? [];
  // The opening hook: words the narration says.
  if (String(messages[0]?.content ?? "").includes("opening hook")) {
    const hook = { style: "statement", lead: "The harbour woke", punch: "before dawn" };
    const answer = {
      choices: [{ message: { role: "assistant", content: JSON.stringify(hook) }, finish_reason: "stop" }],
      usage: { prompt_tokens: 100, completion_tokens: 20 },
    };
    res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
    return;
  }
  // The run's camera pass asks the same model what its pictures show: here, nothing it can name.
  const pictures = messages.find((m) => Array.isArray(m.content))?.content;
  if (pictures) {
    const count = pictures.filter((part) => part.type === "image_url").length;
    const seen = Array.from({ length: count }, (_, n) => ({ n, things: [] }));
    const answer = {
      choices: [{ message: { role: "assistant", content: JSON.stringify({ pictures: seen }) }, finish_reason: "stop" }],
      usage: { prompt_tokens: 100, completion_tokens: 20 },
    };
    res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
    return;
  }
  const user = messages.at(-1)?.content ?? "";
  const scenes = [...user.matchAll(/^(\d+)\. \[\d+\.\ds, needs /gm)].map((m) => ({
    shots: [
      { from: 0, footage: "stock-image", visual: `harbour boats scene ${m[1]}` },
      { from: 6, footage: "stock-image", visual: `stormy sea waves scene ${m[1]}` },
    ],
  }));
  const answer = {
    choices: [{ message: { role: "assistant", content: JSON.stringify({ scenes }) }, finish_reason: "stop" }],
    usage: { prompt_tokens: 100, completion_tokens: 20 },
  };
  res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(answer));
});

// Pexels: every search answers three photos whose files are served by the same fake.
const picture = path.join(fs.mkdtempSync("/tmp/plan-e2e-"), "photo.jpg");
execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "color=c=teal:s=640x360", "-frames:v", "1", "-y", picture]);
const photoBytes = fs.readFileSync(picture);
const pexels = await serve((req, _body, res) => {
  if (req.url.startsWith("/files/")) {
    res.writeHead(200, { "content-type": "image/jpeg", "content-length": photoBytes.length }).end(photoBytes);
    return;
  }
  if (req.headers.authorization !== "pexels-test-key" || !req.url.startsWith("/v1/search")) {
    res.writeHead(401, { "content-type": "application/json" }).end('{"error":"unauthorized"}');
    return;
  }
  const photos = [1, 2, 3].map((n) => ({
    id: 100 + n + Math.floor(Math.random() * 1e6),
    width: 1920,
    height: 1080,
    url: `https://www.pexels.com/photo/${n}/`,
    photographer: "Fake Photographer",
    alt: "harbour boats stormy sea",
    src: { large2x: `${pexels.url}/files/${n}.jpg`, medium: `${pexels.url}/files/${n}.jpg` },
  }));
  res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify({ photos, page: 1, per_page: 15 }));
});

// Runware: holds every picture request unanswered, so that a portrait is under way until it is stopped.
const held = [];
const runware = await serve((req, _body, res) => held.push(res));

const w = await startWindowRun({
  env: { LUMARRO_ENDPOINTS: `groq=${model.url},pexels=${pexels.url},runware=${runware.url}` },
  cleanup: [
    () => model.close(),
    () => pexels.close(),
    () => {
      for (const res of held.splice(0)) res.destroy();
      return runware.close();
    },
  ],
});
const { driver, sync, waitFor, check, screenshot } = w;

const wordsOf = (text, offset) =>
  text.split(/\s+/).map((word, i) => ({ word, startMs: offset + i * 380, endMs: offset + i * 380 + 300 }));

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  await w.invoke(session, "keychain_set", { key: "GROQ_API_KEY", value: "test-key" });
  await w.invoke(session, "keychain_set", { key: "PEXELS_API_KEY", value: "pexels-test-key" });
  await w.invoke(session, "keychain_set", { key: "RUNWARE_API_KEY", value: "runware-test-key" });
  const take = path.join(w.scratch, "take.wav");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", "6", "-y", take]);
  const PROJECT = {
    id: "plan-e2e",
    title: "A harbour in a storm",
    schemaVersion: 1,
    aspectRatio: "16:9",
    fps: 30,
    chunkMode: "auto",
    sourceMode: "ai-director",
    script: NARRATION.join("\n\n"),
    llm: { provider: "groq", model: "llama-3.3-70b-versatile" },
    transcription: "groq",
    director: {
      pacing: "standard",
      palette: ["stock-image"],
      directMotion: true,
      transitionsEnabled: true,
      directTransitions: true,
      maxShotsPerScene: 4,
      openingHook: false,
      photoTreatments: false,
      storyContinuity: false,
    },
    consistency: true,
    cast: [{ id: "cast_mara", name: "Mara", description: "a fisherwoman in a yellow coat", images: [] }],
    // The runs here draw only what they check (atmosphere loops and the editor's wipes have their own window tests).
    atmosphere: "off",
    editing: "off",
    auto: { enabled: false, imageProvider: "runware", imageModel: "", stockProvider: "pexels", continueOnError: true },
    scenes: NARRATION.map((narration, index) => ({
      id: `scene_${index + 1}`,
      index,
      narration,
      visualPrompt: narration,
      audio: { path: take, durationMs: 6000 },
      words: wordsOf(narration, 0),
    })),
  };
  await w.saveProject(session, PROJECT);
  session = await w.openStage(session, PROJECT.id, "plan");
  await waitFor(session, `return document.querySelector('[data-stage="plan"]') !== null`, "the Plan stage");

  await check("planning all scenes gives every scene card its shots", async () => {
    assert(
      (await sync(session, `return document.querySelector("#planned-count").textContent`)) === "0 of 3 scenes planned",
      "the progress panel before planning",
    );
    // An unplanned scene's prompt can be typed before any plan.
    const field = '[data-plan-scene="1"] [data-scene-prompt]';
    const placeholder = await sync(session, `return document.querySelector('${field}')?.placeholder ?? null`);
    assert(placeholder === "Plan the shots to write this, or type your own…", String(placeholder));
    await sync(session, `const el = document.querySelector('${field}');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(el, "boats at dawn by the lighthouse");
      el.dispatchEvent(new Event("input", { bubbles: true })); return null;`);
    await waitFor(session, `return window.__lumarroTest.openProjectNow().scenes[0].visualPrompt === "boats at dawn by the lighthouse"`,
      "the typed prompt saved");
    await w.looksFinished(session, "plan-stage-unplanned");
    await driver.click(session, "#plan-all");
    await waitFor(
      session,
      `return document.querySelector("#planned-count")?.textContent === "3 of 3 scenes planned"
        || document.querySelector('[data-stage="plan"] [role="alert"], [data-stage="plan"] .text-warning') !== null`,
      "the plan",
      60000,
    );
    const cards = await sync(
      session,
      `return [...document.querySelectorAll("[data-plan-scene]")].map((c) => c.querySelector("[data-shot-count]").textContent)`,
    );
    assert(JSON.stringify(cards) === JSON.stringify(["2 shots", "2 shots", "2 shots"]), JSON.stringify(cards));
    assert(model.requests.length >= 1 && model.requests[0].authorization === "Bearer test-key", "the model's key");
    const prompt = await sync(session, `return document.querySelector('[data-plan-scene="2"] textarea').value`);
    assert(prompt === "harbour boats scene 2", prompt);
  });

  await check("the Plan stage looks finished in both themes at 1360×860 and 1080×700", async () => {
    await w.looksFinished(session, "plan-stage");
  });

  await check("a stock-only automatic run ends done with every shot's file on disk", async () => {
    await sync(session, `return window.__lumarroTest.startAutoRun({ writePrompts: false })`);
    await waitFor(
      session,
      `const b = document.querySelector("#auto-run-banner"); return b && !["media", "directing", "prompts"].includes(b.dataset.phase)`,
      "the run to end",
      120000,
    );
    const banner = await sync(
      session,
      `const b = document.querySelector("#auto-run-banner");
       return { phase: b.dataset.phase, title: b.querySelector("#auto-run-title").textContent,
                line: b.querySelector("#auto-run-line").textContent,
                failures: b.querySelector("#auto-run-failures")?.textContent ?? "" }`,
    );
    assert(banner.phase === "done" && banner.title === "Auto run finished", JSON.stringify(banner));
    await screenshot(session, "plan-auto-run.png");
    const project = await sync(session, `return window.__lumarroTest.openProjectNow()`);
    const files = project.scenes.flatMap((s) => s.shots.map((shot) => shot.visual?.path ?? ""));
    assert(files.length === 6, `${files.length} shots`);
    for (const f of files) assert(f && fs.existsSync(f), `no file for a shot: ${JSON.stringify(f)}`);
    assert(
      pexels.requests.filter((r) => r.path.startsWith("/v1/search")).length === 6,
      `${pexels.requests.length} Pexels requests`,
    );
  });

  await check("a run that plans writes the opening hook through the model and draws it with its time jump", async () => {
    // The hook and time jumps switched on in the stored project, which is opened again (opening it first writes
    // the open project's last changes, so that none of them is saved over the switched-on copy).
    await w.openProject(session, PROJECT.id);
    const stored = await sync(session, `return window.__lumarroTest.openProjectNow()`);
    stored.director = { ...stored.director, openingHook: true, timeJumps: true };
    await w.saveProject(session, stored);
    await w.openProject(session, stored.id);
    const reopened = await sync(session, `return window.__lumarroTest.openProjectNow().director`);
    assert(reopened.openingHook === true && reopened.timeJumps === true, JSON.stringify(reopened));
    const hookAsks = () => model.requests.filter((r) => r.body.includes("opening hook")).length;
    const before = hookAsks();
    await sync(session, `return window.__lumarroTest.startAutoRun({})`);
    // The banner still shows the last run's end until this one starts planning.
    await waitFor(
      session,
      `return ["media", "directing", "prompts"].includes(document.querySelector("#auto-run-banner")?.dataset.phase)`,
      "the run to start",
    );
    await waitFor(
      session,
      `const b = document.querySelector("#auto-run-banner"); return b && !["media", "directing", "prompts"].includes(b.dataset.phase)`,
      "the run to end",
      // drawing the hook and the time jump at full size takes a while on a busy machine
      300000,
    );
    const phase = await sync(session, `return document.querySelector("#auto-run-banner").dataset.phase`);
    assert(phase === "done", phase);
    assert(hookAsks() === before + 1, `${hookAsks() - before} hook requests during the run`);
    const project = await sync(session, `return window.__lumarroTest.openProjectNow()`);
    const first = project.scenes[0].shots[0];
    const hook = first.hook ?? {};
    assert(
      hook.style === "statement" && hook.lead === "The harbour woke" && hook.punch === "before dawn",
      JSON.stringify(first.hook),
    );
    assert(first.hookClip?.path && fs.existsSync(first.hookClip.path), `no hook clip: ${JSON.stringify(first.hookClip)}`);
    const jump = project.scenes[2].shots[0];
    assert(
      jump.photoTreatment?.mark === "time-jump" && jump.photoTreatment.text === "Two days later",
      JSON.stringify(jump.photoTreatment),
    );
    assert(
      jump.treatmentClip?.path && fs.existsSync(jump.treatmentClip.path),
      `no time-jump clip: ${JSON.stringify(jump.treatmentClip)}`,
    );
  });

  await check("Auto-fill asks for the portrait of a person a picture shows, with the dialog's own words", async () => {
    const shotId = await sync(session, `return window.__lumarroTest.openProjectNow().scenes[1].shots[0].id`);
    await sync(
      session,
      `return window.__lumarroTest.editShot("scene_2", ${JSON.stringify(shotId)},
         { footage: "ai-image", visualPrompt: "Mara watches the storm from the quay", visual: undefined }) !== null`,
    );
    await driver.click(session, '[data-stage-tab="visuals"]');
    await waitFor(session, `return document.querySelector('[data-stage="visuals"] #auto-fill') !== null`, "the Visuals stage");
    await driver.click(session, "#auto-fill");
    await waitFor(session, `return document.querySelector("#portraits-first") !== null`, "the portraits question");
    const dialog = await sync(
      session,
      `const d = document.querySelector("#portraits-first");
       return { heading: d.querySelector("h2, h3")?.textContent, text: d.textContent,
                names: [...d.querySelectorAll("#portraits-missing li")].map((l) => l.textContent),
                buttons: [...d.querySelectorAll("button")].map((b) => b.textContent.trim()) }`,
    );
    assert(dialog.heading === "Generate your characters first", JSON.stringify(dialog));
    assert(
      dialog.text.includes(
        "1 characters in these shots have no portrait yet. A portrait is what keeps a face the same in every picture, and each one is one image from your provider.",
      ),
      dialog.text,
    );
    assert(JSON.stringify(dialog.names) === '["Mara"]', JSON.stringify(dialog.names));
    for (const b of ["Cancel", "Continue without portraits", "Generate 1 portraits"])
      assert(dialog.buttons.includes(b), JSON.stringify(dialog.buttons));
    await w.looksFinished(session, "visuals-portraits-first");
    const searches = pexels.requests.length;
    await sync(session, `[...document.querySelectorAll("#portraits-first button")].find((b) => b.textContent.trim() === "Cancel").click(); return null;`);
    await waitFor(session, `return document.querySelector("#portraits-first") === null`, "the question to close");
    const after = await sync(session, `return document.querySelector("#auto-run-banner")?.dataset.phase ?? "none"`);
    assert(after === "done" && pexels.requests.length === searches, `the fill ran after Cancel: ${after}`);
  });

  await check("Cast & style shows the photos and the style picture, and Stop ends Generate all", async () => {
    await driver.click(session, "#open-cast");
    await waitFor(session, `return document.querySelector("#cast-style") !== null`, "Cast & style");
    const clickIn = (text) =>
      sync(session, `const b = [...document.querySelectorAll("#cast-style button")].find((e) => e.textContent.trim() === ${JSON.stringify(text)});
        if (!b || b.disabled) return false; b.click(); return true;`);
    const idle = `return [...document.querySelectorAll("#cast-style button")].some((b) => b.textContent.trim() === "Find characters" && !b.disabled)`;
    const shown = (css) => `const img = document.querySelector(${JSON.stringify(css)} + " img");
      return !!img && img.complete && img.naturalWidth > 0`;
    // The style picture, shown beside the style lock's line.
    await w.queueDialogs(session, [picture]);
    assert(await clickIn("Add picture"), "no Add picture");
    await waitFor(session, `return !!window.__lumarroTest.openProjectNow().styleLock?.image`, "the style picture");
    await waitFor(session, shown("#cast-style section [data-shot-picture]"), "the style picture shown", 20000);
    // Two photos of Mara as thumbnails; a click shows them big, ← → step through them and Esc closes the view alone.
    for (let n = 1; n <= 2; n++) {
      await waitFor(session, idle, "the dialog to be idle");
      await w.queueDialogs(session, [picture]);
      assert(await clickIn("Add photo"), "no Add photo");
      await waitFor(session, `return document.querySelectorAll('[data-cast="cast_mara"] [data-cast-photo]').length === ${n}`, `photo ${n}`);
    }
    for (const n of [1, 2]) await waitFor(session, shown(`[data-cast="cast_mara"] [data-cast-photo="${n}"]`), `thumbnail ${n}`, 20000);
    await driver.click(session, '[data-cast="cast_mara"] [data-cast-photo="1"]');
    await waitFor(session, `return document.querySelector("#cast-photo [data-photo-line]")?.textContent === "Mara · main · 1 of 2"`, "the photo view");
    await waitFor(session, shown("#cast-photo [data-shot-picture]"), "the photo shown big", 20000);
    const key = (k) => sync(session, `window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(k)} })); return null;`);
    await key("ArrowRight");
    await waitFor(session, `return document.querySelector("#cast-photo [data-photo-line]")?.textContent === "Mara · photo 2 · 2 of 2"`, "the next photo");
    await screenshot(session, "visuals-cast-photo.png");
    await key("ArrowLeft");
    await waitFor(session, `return document.querySelector("#cast-photo [data-photo-line]")?.textContent === "Mara · main · 1 of 2"`, "the photo before");
    await key("Escape");
    await waitFor(session, `return document.querySelector("#cast-photo") === null && document.querySelector("#cast-style") !== null`, "the view closed");
    await w.looksFinished(session, "visuals-cast-style");

    // Two people without photos; Stop during "Generate all" ends the round: the second portrait is never asked for.
    for (const name of ["Ada", "Tom"]) {
      assert(await clickIn("Add character"), "no Add character");
      await sync(session, `const el = [...document.querySelectorAll('#cast-style [aria-label="Name"]')].at(-1);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, ${JSON.stringify(name)});
        el.dispatchEvent(new Event("input", { bubbles: true })); return null;`);
    }
    await waitFor(session, `return [...document.querySelectorAll("#cast-style button")].some((b) => b.textContent.trim() === "Generate all (2)")`,
      "Generate all (2)");
    assert(await clickIn("Generate all (2)"), "no Generate all");
    for (const end = Date.now() + w.patience(30000); held.length === 0; await new Promise((r) => setTimeout(r, 100)))
      assert(Date.now() < end, "the first portrait was never asked for");
    await driver.click(session, "#cast-stop");
    await waitFor(session, idle, "the round to end after Stop", 30000);
    assert(held.length === 1, `${held.length} portraits asked for after Stop`);
    const cast = await sync(session, `return window.__lumarroTest.openProjectNow().cast.map((m) => [m.name, m.images.length])`);
    assert(JSON.stringify(cast) === '[["Mara",2],["Ada",0],["Tom",0]]', JSON.stringify(cast));
    await sync(session, `[...document.querySelectorAll("#cast-style button")].find((b) => b.textContent.trim() === "Done").click(); return null;`);
    await driver.click(session, '[data-stage-tab="plan"]');
    await waitFor(session, `return document.querySelector('[data-stage="plan"]') !== null`, "the Plan stage");
    const onPlan = await sync(session, `return ["#open-cast", "#hook-editor", "#marks-panel"].filter((s) => document.querySelector(s))`);
    assert(onPlan.length === 0, `still on the Plan stage: ${onPlan.join(", ")}`);
  });
  await check("a plan the model cannot give says why on the Plan stage, beside what is still missing", async () => {
    const broken = {
      ...PROJECT,
      id: "plan-e2e-unplannable",
      title: "A plan the model cannot give",
      scenes: PROJECT.scenes.map((s) => ({ ...s })),
    };
    await w.saveProject(session, broken);
    session = await w.openStage(session, broken.id, "plan");
    await waitFor(session, `return document.querySelector('[data-stage="plan"] #plan-all') !== null`, "the Plan stage");
    modelMode = "garbage";
    try {
      await driver.click(session, "#plan-all");
      await waitFor(session, `return document.querySelector("#plan-notes") !== null`, "the plan's notes", 120000);
    } finally {
      modelMode = "ok";
    }
    const notes = await sync(session, `return [...document.querySelectorAll("#plan-notes li")].map((l) => l.textContent)`);
    assert(
      notes.includes(
        "The director could not plan any scene: Groq's answers were not the plan the director asks for — try again, or pick another model in Settings.",
      ),
      JSON.stringify(notes),
    );
    assert(
      /^Plan gaps: scenes 1, 2(,| and) 3 still missing — fix them from the Plan screen\.$/.test(notes.at(-1) ?? ""),
      JSON.stringify(notes),
    );
    await w.looksFinished(session, "plan-failure-notes");
    // The Visuals header says what the director did: nothing, not one shot per scene.
    await driver.click(session, '[data-stage-tab="visuals"]');
    await waitFor(session, `return document.querySelector("#visuals-line") !== null`, "the Visuals stage");
    const line = await sync(session, `return document.querySelector("#visuals-line").textContent`);
    assert(line === "3 scenes, not planned by the director yet", `the Visuals header says ${line}`);
  });

  await check("Suggest another shows what it waits for and a Stop, and a model that is down reads as one sentence", async () => {
    session = await w.openStage(session, PROJECT.id, "visuals");
    await waitFor(session, `return document.querySelector("#hook-editor") !== null`, "the hook editor");
    const suggest = `[...document.querySelectorAll("#hook-editor button")].find((b) => b.textContent.trim() === "Suggest another")`;
    // Each line as an expression (for the waits) and as a script's answer (for reading it).
    const statusText = `(document.querySelector("#hook-asking [role=status]")?.textContent ?? "")`;
    const reportText = `(document.querySelector("#hook-editor > p[role=status]")?.textContent ?? "")`;
    const status = `return ${statusText}`;
    const report = `return ${reportText}`;
    // A busy model: the wait it asked for is shown with the coming try, and Stop gives the editor back.
    modelMode = "busy";
    await sync(session, `${suggest}.click(); return null;`);
    await waitFor(session, `return ${statusText}.includes("busy")`, "the wait line", 20000);
    const line = await sync(session, status);
    assert(line === "Groq is busy — trying again in 30 s (try 2)", line);
    await w.looksFinished(session, "hook-waiting");
    await sync(session, `document.querySelector("#hook-stop").click(); return null;`);
    await waitFor(session, `return document.querySelector("#hook-asking") === null && !${suggest}.disabled`, "the stop");
    assert((await sync(session, report)) === "Stopped. The hook stays as it was.", await sync(session, report));
    // The model's server is gone: a refused connection is tried twice more within seconds, then one sentence.
    modelMode = "ok";
    await model.close();
    const started = Date.now();
    await sync(session, `${suggest}.click(); return null;`);
    await waitFor(session, `return ${statusText}.includes("can't be reached")`, "the unreachable line", 20000);
    const retrying = await sync(session, status);
    assert(/^Groq can't be reached — trying again in [24] s \(try [23] of 3\)$/.test(retrying), retrying);
    await waitFor(session, `return ${reportText}.startsWith("The hook could not be written")`, "the failure", 30000);
    const sentence = await sync(session, report);
    assert(
      sentence === "The hook could not be written: Groq can't be reached — check your connection and try again.",
      sentence,
    );
    // Three tries within seconds, not the minutes of waits a busy service gets (a hang guard on a slow machine).
    assert(Date.now() - started < w.patience(30000), `the editor was held ${Math.round((Date.now() - started) / 1000)} s`);
    await w.screenshot(session, "hook-unreachable.png");
  });

  await check("Plan this scene again with the model down shows its wait, its Stop and its failure on that scene's card", async () => {
    // The model's server is still gone. The last scene's card, scrolled to, is where the user is.
    const card = '[data-visuals-scene="3"]';
    const planAgain = `[...document.querySelectorAll('${card} button')].find((b) => b.textContent.trim() === "Plan this scene again")`;
    const asking = `(document.querySelector('${card} #plan-asking-scene_3 [role=status]')?.textContent ?? "")`;
    const report = `(document.querySelector('${card} [data-ask-report]')?.textContent ?? "")`;
    await sync(session, `document.querySelector('${card}').scrollIntoView({ block: "center" }); return null;`);
    await waitFor(session, `return ${planAgain}?.disabled === false`, "Plan this scene again");
    const shotsBefore = await sync(session, `return window.__lumarroTest.openProjectNow().scenes[2].shots.map((s) => s.id)`);
    // Stopped while it waits to try again: the scene stays as it was.
    await sync(session, `${planAgain}.click(); return null;`);
    await waitFor(session, `return ${asking}.includes("can't be reached")`, "the wait line on the card", 20000);
    const waiting = await sync(session, `return ${asking}`);
    assert(/^Groq can't be reached — trying again in [24] s \(try [23] of 3\)$/.test(waiting), waiting);
    await w.screenshot(session, "visuals-plan-waiting.png");
    await sync(session, `document.querySelector('${card} #plan-asking-scene_3 button').click(); return null;`);
    await waitFor(session, `return ${report} !== ""`, "the stop on the card");
    assert((await sync(session, `return ${report}`)) === "Stopped. The scene stays as it was.", await sync(session, `return ${report}`));
    // Asked again and left to fail: the sentence is on the card, in view, and not at the top of the stage.
    await sync(session, `${planAgain}.click(); return null;`);
    await waitFor(session, `return ${asking}.startsWith("Asking Groq") || ${asking}.includes("can't be reached")`, "the wait on the card", 20000);
    await waitFor(session, `return ${report}.startsWith("Scene 3 could not be planned again")`, "the failure on the card", 60000);
    const sentence = await sync(session, `return ${report}`);
    assert(
      sentence === "Scene 3 could not be planned again: Groq can't be reached — check your connection and try again.",
      sentence,
    );
    assert(await sync(session, `return document.querySelector("#visuals-error") === null`), "the failure is also at the top of the stage");
    const place = await sync(session, `const r = document.querySelector('${card} [data-ask-report]').getBoundingClientRect();
      return { top: Math.round(r.top), bottom: Math.round(r.bottom), height: window.innerHeight }`);
    assert(place.top >= 0 && place.bottom <= place.height, `the failure is out of view: ${JSON.stringify(place)}`);
    const shotsAfter = await sync(session, `return window.__lumarroTest.openProjectNow().scenes[2].shots.map((s) => s.id)`);
    assert(JSON.stringify(shotsAfter) === JSON.stringify(shotsBefore), `${JSON.stringify(shotsBefore)} → ${JSON.stringify(shotsAfter)}`);
    await w.looksFinished(session, "visuals-plan-failure", `${card} [data-ask-report]`);
  });

  await check("a picture service that is down reads as one sentence naming it, not the transfer's own line", async () => {
    // The picture server is gone: a refused connection, as when the service is down or the machine is offline.
    for (const res of held.splice(0)) res.destroy();
    await runware.close();
    const project = await sync(session, `return window.__lumarroTest.openProjectNow()`);
    const shot = project.scenes[0].shots[0];
    await sync(session, `window.__lumarroTest.editShot("scene_1", ${JSON.stringify(shot.id)}, { footage: "ai-image", visual: undefined }); return null;`);
    const generate = '[data-visuals-scene="1"] [data-action="generate"]';
    await waitFor(session, `return document.querySelector('${generate}')?.disabled === false`, "Generate image");
    await driver.click(session, generate);
    await waitFor(session, `return document.querySelector("#visuals-error") !== null`, "the failure", 60000);
    const sentence = await sync(session, `return document.querySelector("#visuals-error span").textContent`);
    await sync(session, `document.querySelector("#visuals-error").scrollIntoView({ block: "center" }); return null;`);
    await w.screenshot(session, "visuals-picture-unreachable.png");
    assert(sentence === "Runware can't be reached — check your connection and try again.", `the Visuals stage says ${sentence}`);
  });
} catch (e) {
  w.fail("the Plan stage run", e);
}
await w.finish();
