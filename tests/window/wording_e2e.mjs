// What the screens say, read in the real window as a new user meets it: the wizard's Models step warns when the
// Director's language model has no key and the Review names models and pictures in words; scenes the Director did
// not plan say what they can still show, and their export says why its captions are left out; the Visuals cards,
// Preview all and the Timeline's inspector name treatments, footage, transitions and services as the app names them,
// never by their ids; the chart's card and editor show the title the chart draws; the Words & marks editor points to the
// Camera editor's own button; a heading that the shot holds long enough raises no reading-time warning; a Doodle
// video whose Replicate key works lists Replicate and its models; counts take their plural only when not 1; the
// Timeline offers "Generate preview" once; a colour look's hint ends before the next sentence begins; a service without
// its key is named with the place in Settings where the key goes.
//   node tests/window/wording_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, sync, waitFor, check, screenshot } = w;
const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "projects");

const has = (sel) => `return document.querySelector(${JSON.stringify(sel)}) !== null`;
const textOf = (sel) => `return document.querySelector(${JSON.stringify(sel)})?.textContent?.trim() ?? null`;
const pageHas = (text) => `return document.body.innerText.includes(${JSON.stringify(text)})`;
/** Clicks the button whose text is `label` inside `root`. */
const clickText = (root, label) =>
  sync(session, `const b = [...document.querySelectorAll(${JSON.stringify(`${root} button`)})]
    .find((x) => x.textContent.trim() === ${JSON.stringify(label)}); if (b) b.click(); return !!b;`);
/** The ids the app keeps for itself, which a label must never show as they are. */
const RAW = ["polaroid", "chapter", "timeline", "figures", "none", "replicate", "dissolve", "upload", "uploaded",
  "ai-image", "stock-video", "motion-graphic"];
/** The texts of the leaf elements under `sel` that are exactly an id the app keeps for itself, or a model's id. */
const rawIn = (sel) => `return [...document.querySelectorAll(${JSON.stringify(`${sel} *`)})]
  .filter((e) => e.childElementCount === 0 && e.getBoundingClientRect().width > 0)
  .map((e) => e.textContent.trim())
  .filter((t) => ${JSON.stringify(RAW)}.includes(t) || /^[a-z0-9-]+\\/[a-z0-9.-]+$/.test(t) || / · (uploaded|[a-z]+)$/.test(t))`;

let session;
const words = (text, stepMs = 300) =>
  text.split(" ").map((word, i) => ({ word, startMs: 100 + i * stepMs, endMs: 100 + (i + 1) * stepMs - 20 }));

try {
  session = await w.newSession();
  await waitFor(session, has('[data-screen="dashboard"]'), "the Dashboard");
} catch (e) {
  w.fail("start", e);
  await w.finish();
}

await check("the wizard's Models step warns that the Director's language model has no key; the Review says it all in words", async () => {
  await driver.click(session, '[data-tool="video"] button');
  await waitFor(session, has('[data-screen="wizard"]'), "the wizard");
  await driver.type(session, "#script", "The keeper climbed the stairs.\uE006\uE006The lamp never went dark.");
  for (let step = 2; step <= 7; step++) {
    await driver.click(session, "#continue");
    await waitFor(session, `return document.querySelector("#step-line").textContent.startsWith("Step ${step} of 10")`, `step ${step}`);
    if (step === 6) {
      // The Colour step: a look's hint is a sentence of its own before what keeps its colours.
      await driver.click(session, '[data-look]:not([data-look="none"])');
      const hint = await sync(session, textOf("[data-look-hint]"));
      assert(/[.!?] Maps, charts, text cards and the hook keep their own colours\.$/.test(hint), `the look's hint: ${hint}`);
    }
  }
  await waitFor(session, has("[data-llm-key-warning]"), "the key warning", 10000).catch(() => undefined);
  const warning = await sync(session, textOf("[data-llm-key-warning]"));
  assert(warning === "No API key for Groq. Add it in Settings, or pick another provider.", `the Models step says ${warning}`);
  await w.looksFinished(session, "wording-wizard-models");
  for (let step = 8; step <= 10; step++) await driver.click(session, "#continue");
  await waitFor(session, `return document.querySelector("#step-line").textContent.startsWith("Step 10 of 10")`, "the Review");
  const review = await sync(session, `return document.querySelector('[data-screen="wizard"]').innerText`);
  assert(!review.includes("(planned live)"), "the Review counts pictures as \"shots (planned live)\"");
  const ids = review.match(/\b[a-z0-9-]+\/[a-z0-9.-]+\b/g);
  assert(!ids, `the Review names models by their ids: ${ids}`);
  await screenshot(session, "wording-review.png");
});

// Scene 1: an AI picture the user replaced with a file of their own, then a chart without a title of its own;
// scene 2: a Replicate picture under a polaroid, then a timeline and stick figures; scene 3: a heading of three
// words on a shot just long enough to read it; scene 4: a picture looked at with nothing found in it.
const labels = {
  id: "wording-labels", title: "Labels", schemaVersion: 1, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director",
  script: "", caption: { enabled: false },
  scenes: [
    { id: "scene_1", index: 0, narration: "It rained 42 mm in May across the valley and the river rose.", visualPrompt: "",
      audio: { path: "$MEDIA/a1.wav", durationMs: 5000 }, words: words("It rained 42 mm in May across the valley and the river rose."),
      shots: [
        { id: "own", footage: "ai-image", weight: 1, visualPrompt: "a valley", visual: { kind: "image", source: "upload", path: "$MEDIA/p1.png" } },
        { id: "chart", footage: "chart", weight: 1, visualPrompt: "Rain in May", chart: { kind: "bar", points: [{ label: "May", value: 42 }] } },
      ] },
    { id: "scene_2", index: 1, narration: "The war began in 1939 and the soldiers marched on to the old border town.", visualPrompt: "",
      audio: { path: "$MEDIA/a2.wav", durationMs: 6000 }, words: words("The war began in 1939 and the soldiers marched on to the old border town."),
      shots: [
        { id: "print", footage: "ai-image", weight: 1, visualPrompt: "soldiers", transition: "dissolve",
          photoTreatment: { kind: "polaroid" }, visual: { kind: "image", source: "replicate", path: "$MEDIA/p2.png" } },
        { id: "dates", footage: "timeline", weight: 1, visualPrompt: "The war", transition: "dissolve",
          timeline: { events: [{ when: "1939", label: "The war began" }] } },
        { id: "people", footage: "figures", weight: 1, visualPrompt: "soldiers marching" },
      ] },
    { id: "scene_3", index: 2, narration: "the crew landed", visualPrompt: "", durationMs: 1680,
      audio: { path: "$MEDIA/a3.wav", durationMs: 1680 }, words: words("the crew landed", 500),
      shots: [{ id: "heading", footage: "ai-image", weight: 1, visualPrompt: "a crew",
        photoTreatment: { kind: "headline", text: "the crew landed" }, visual: { kind: "image", source: "ai", path: "$MEDIA/p3.png" } }] },
    { id: "scene_4", index: 3, narration: "The lamp never went dark.", visualPrompt: "",
      audio: { path: "$MEDIA/a1.wav", durationMs: 2000 }, words: words("The lamp never went dark."),
      shots: [{ id: "looked", footage: "ai-image", weight: 1, visualPrompt: "a lamp",
        visual: { kind: "image", source: "ai", path: "$MEDIA/p4.png", things: [], thingsBy: "gemini" } }] },
  ],
};

/** Stores a project whose media the window may read: made in its own folder, named in the project. */
async function store(project) {
  const folder = await w.projectMedia(session, project);
  execFileSync("bash", [path.join(fixturesDir, "media.sh"), folder]);
  Object.assign(project, JSON.parse(JSON.stringify(project).replaceAll("$MEDIA", folder)));
  await w.saveProject(session, project);
  return folder;
}

const openEditor = async (scene, tile, editor) => {
  await sync(session, `document.querySelector("#shot-editor-done")?.click(); return null;`);
  if (await sync(session, has(`[data-visuals-scene="${scene}"] [data-shot-tile="${tile}"]`)))
    await driver.click(session, `[data-visuals-scene="${scene}"] [data-shot-tile="${tile}"]`);
  await driver.click(session, `[data-visuals-scene="${scene}"] [data-editor="${editor}"]`);
  await waitFor(session, has(`#shot-editor[data-editor-open="${editor}"]`), `the ${editor} editor`);
};

await check("the Visuals cards, Preview all and the Timeline's inspector name what a shot is in words", async () => {
  await driver.click(session, '[data-rail="Dashboard"]');
  await store(labels);
  await w.openStage(session, labels.id, "visuals");
  await waitFor(session, has('[data-visuals-scene="2"]'), "the Visuals cards");
  await driver.click(session, '[data-visuals-scene="2"] [data-shot-tile="1"]');
  const card = await sync(session, rawIn('[data-visuals-scene="2"]'));
  assert(card.length === 0, `the card shows ids: ${JSON.stringify(card)}`);
  assert(await sync(session, `return document.querySelector('[data-visuals-scene="2"]').innerText.includes("Polaroid")`),
    "the card does not name its treatment");
  await driver.click(session, "#preview-all-scenes");
  await waitFor(session, has("#preview-all"), "Preview all");
  await driver.click(session, '#preview-all [aria-label="Next scene"]');
  await waitFor(session, `return document.querySelectorAll("#preview-all [data-preview-shot]").length === 3`, "scene 2 in Preview all");
  const preview = await sync(session, rawIn("#preview-all figcaption"));
  await screenshot(session, "wording-preview-all.png");
  assert(preview.length === 0, `Preview all shows ids: ${JSON.stringify(preview)}`);
  await sync(session, `window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;`);
  await waitFor(session, `return document.querySelector("#preview-all") === null`, "Preview all to close");

  await driver.click(session, '[data-stage-tab="timeline"]');
  await waitFor(session, has('[data-shot-details]'), "the inspector");
  const own = await sync(session, textOf("[data-shot-source]"));
  assert(own === "Your file", `a picture of the user's own reads ${own}`);
  await sync(session, `window.__lumarroTest.selectScene(1); return null;`);
  await waitFor(session, has('[data-shot-details="print"]'), "scene 2 in the inspector");
  const service = await sync(session, textOf("[data-shot-source]"));
  assert(service === "AI picture · Replicate", `a Replicate picture reads ${service}`);
  // Nothing on the Timeline (lanes, inspector) shows an id; nor on the Plan stage.
  for (const index of [0, 1, 2]) {
    await sync(session, `window.__lumarroTest.selectScene(${index}); return null;`);
    await new Promise((r) => setTimeout(r, 300));
    const timeline = await sync(session, rawIn('[data-stage="timeline"]'));
    assert(timeline.length === 0, `the Timeline shows ids with scene ${index + 1}: ${JSON.stringify(timeline)}`);
  }
  await sync(session, `window.__lumarroTest.selectScene(1); return null;`);
  await waitFor(session, has('[data-shot-details="print"]'), "scene 2 in the inspector");
  // Before any preview is rendered, the whole video is offered once.
  const offers = await sync(session, `return [...document.querySelectorAll("button")].filter((b) => b.textContent.trim() === "Generate preview").length`);
  assert(offers === 1, `"Generate preview" is offered ${offers} times`);
  await screenshot(session, "wording-timeline.png");
});

await check("the chart's card and editor show the title its chart draws", async () => {
  await driver.click(session, '[data-stage-tab="plan"]');
  await waitFor(session, has('[data-stage="plan"]'), "the Plan stage");
  const plan = await sync(session, rawIn('[data-stage="plan"]'));
  assert(plan.length === 0, `the Plan stage shows ids: ${JSON.stringify(plan)}`);
  await driver.click(session, '[data-stage-tab="visuals"]');
  await waitFor(session, has('[data-visuals-scene="1"] [data-shot-tile="2"]'), "the chart's tile");
  await driver.click(session, '[data-visuals-scene="1"] [data-shot-tile="2"]');
  await waitFor(session, has('[data-visuals-scene="1"] [data-editor="graphic"]'), "the chart's card");
  const card = await sync(session, `return document.querySelector('[data-visuals-scene="1"]').innerText`);
  assert(card.includes("Rain in May") && !card.includes("No title"), `the card reads ${JSON.stringify(card.slice(0, 200))}`);
  await openEditor(1, 2, "graphic");
  const title = await sync(session, `return document.querySelector('#shot-editor input[aria-label="Title"]')?.value ?? null`);
  assert(title === "Rain in May", `the Title field reads ${JSON.stringify(title)}`);
});

await check("a heading the shot holds as long as it takes to read raises no reading-time warning", async () => {
  await openEditor(3, 1, "treatment");
  await new Promise((r) => setTimeout(r, 500));
  const said = await sync(session, `return document.querySelector("#shot-editor").innerText`);
  assert(!said.includes("This picture is on for"), `the editor warns: ${said.match(/This picture is on for[^\n]*/)?.[0]}`);
});

await check("the Words & marks editor points to the button the Camera editor shows", async () => {
  await openEditor(4, 1, "camera");
  const camera = await sync(session, textOf("#camera-look"));
  await openEditor(4, 1, "marks");
  const pointer = await sync(session, `return document.querySelector("[data-marks-editor]").innerText.match(/\\(Camera → ([^)]*)\\)/)?.[1] ?? null`);
  assert(pointer && pointer === camera, `the marks editor points to "${pointer}", the Camera editor shows "${camera}"`);
  await sync(session, `document.querySelector("#shot-editor-done")?.click(); return null;`);
});

await check("without the language model's key, Suggest another names the service and where in Settings its key goes", async () => {
  await sync(session, `document.querySelector("#shot-editor-done")?.click(); return null;`);
  await waitFor(session, has("#hook-editor"), "the hook editor");
  // The hook switched on gives the editor its Suggest another; no key for Groq is stored in this run.
  const on = `document.querySelector('#hook-editor input[type="checkbox"]')`;
  await sync(session, `if (!${on}.checked) ${on}.click(); return null;`);
  const suggest = `[...document.querySelectorAll("#hook-editor button")].find((b) => b.textContent.trim() === "Suggest another")`;
  await waitFor(session, `return !!${suggest} && !${suggest}.disabled`, "Suggest another");
  await sync(session, `${suggest}.click(); return null;`);
  const reportText = `(document.querySelector("#hook-editor > p[role=status]")?.textContent ?? "")`;
  const report = `return ${reportText}`;
  await waitFor(session, `return ${reportText}.startsWith("The hook could not be written")`, "the failure", 30000);
  const sentence = await sync(session, report);
  await sync(session, `document.querySelector("#hook-editor").scrollIntoView({ block: "start" }); return null;`);
  await screenshot(session, "wording-hook-no-key.png");
  assert(
    sentence === "The hook could not be written: Groq has no key yet — add it in Settings → API keys, under Language & Transcription",
    `the hook editor says ${sentence}`,
  );
  // Back as it was: the later checks read the project without a hook.
  await sync(session, `if (${on}.checked) ${on}.click(); return null;`);
});

await check("scenes the Director did not plan say what they can still show, and their export says why captions are left out", async () => {
  const unplanned = {
    id: "wording-unplanned", title: "Unplanned", schemaVersion: 1, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director",
    script: "The keeper climbed the stairs. The lamp never went dark.",
    caption: { enabled: true },
    scenes: [
      { id: "scene_1", index: 0, narration: "The keeper climbed the stairs.", visualPrompt: "the keeper",
        audio: { path: "$MEDIA/a1.wav", durationMs: 2000 } },
      { id: "scene_2", index: 1, narration: "The lamp never went dark.", visualPrompt: "the lamp",
        audio: { path: "$MEDIA/a2.wav", durationMs: 2500 } },
    ],
  };
  const folder = await store(unplanned);
  await w.openStage(session, unplanned.id, "visuals");
  await waitFor(session, has("#visuals-unplanned"), "the note on unplanned scenes");
  const note = await sync(session, textOf("#visuals-unplanned"));
  assert(/^2 scenes have no shot plan from the Director\. .*a text card.*a file from your disk/.test(note), note);
  await w.looksFinished(session, "wording-unplanned");
  // What the note offers works: a text card on scene 1, the user's own file on scene 2.
  await driver.click(session, '[data-visuals-scene="1"] [data-source="motion-graphic"]');
  await w.queueDialogs(session, [path.join(folder, "p2.png")]);
  await clickText('[data-visuals-scene="2"]', "Use a file from your disk");
  await waitFor(session, `const p = window.__lumarroTest.openProjectNow();
    return (p.scenes[0].shots?.[0] ?? p.scenes[0]).footage === "motion-graphic" && !!(p.scenes[1].shots?.[0] ?? p.scenes[1]).visual?.path`,
    "a card and a file of the user's own", 30000);
  await driver.click(session, '[data-stage-tab="timeline"]');
  const exported = await w.exportMp4(session, "unplanned", { enableMs: 60000 });
  const line = await sync(session, textOf("#export-captions-note"));
  assert(/^Captions are on, but scenes 1 and 2 have no word timings yet, so their captions are left out/.test(line ?? ""),
    `the dialog says ${line}`);
  await screenshot(session, "wording-export.png");
  assert(fs.statSync(exported).size > 0, "no video");
  await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);
});

await check("a Doodle video whose Replicate key works lists Replicate and its models; its counts take the plural only when not 1", async () => {
  await w.invoke(session, "keychain_set", { key: "REPLICATE_API_TOKEN", value: "r8-test" });
  const doodle = {
    id: "wording-doodle", title: "A doodle", schemaVersion: 1, aspectRatio: "16:9", fps: 30, origin: "whiteboard",
    sourceMode: "ai-director", imageStyle: "whiteboard-drawing", consistency: true, whiteboardStage: "plan",
    auto: { enabled: false, imageProvider: "replicate", imageModel: "", stockProvider: "auto", continueOnError: true },
    script: "A farmer planted wheat.", whiteboard: { wobble: true },
    scenes: [{ id: "board_1", index: 0, narration: "A farmer planted wheat.", visualPrompt: "a farmer", board: { on: true },
      audio: { path: "$MEDIA/a1.wav", durationMs: 2000 }, words: words("A farmer planted wheat."),
      shots: [{ id: "farmer", footage: "ai-image", weight: 1, visualPrompt: "a farmer planting wheat", fromWord: 0 }] }],
  };
  await store(doodle);
  await w.openProject(session, doodle.id);
  await waitFor(session, has('[data-screen="doodle-project"]'), "the doodle video");
  await driver.click(session, '[data-stage-tab="plan"]');
  await waitFor(session, has("#plan-summary"), "the Plan stage");
  const summary = await sync(session, textOf("#plan-summary"));
  assert(summary === "1 board · 1 thing drawn · 1 picture to make", `the plan reads ${summary}`);
  await driver.click(session, '[data-stage-tab="visuals"]');
  await waitFor(session, has('select[aria-label="Image model"]:not([disabled])'), "the models of the image service", 20000)
    .catch(() => undefined);
  const picker = await sync(session, `const p = document.querySelector('select[aria-label="Image provider"]');
    const m = document.querySelector('select[aria-label="Image model"]');
    return { provider: p?.selectedOptions[0]?.textContent, model: m?.selectedOptions[0]?.textContent, disabled: m?.disabled,
      note: document.querySelector("[data-consistency-note]")?.textContent ?? null,
      status: [...document.querySelectorAll("[data-board-status]")].map((e) => e.dataset.boardStatus) }`);
  await w.looksFinished(session, "wording-doodle-boards");
  assert(picker.provider === "Replicate", `the provider reads ${picker.provider}`);
  assert(!picker.disabled && picker.model && !picker.model.startsWith("No models"), `the model reads ${picker.model}`);
  assert(picker.note?.startsWith("Replicate makes each picture on its own"), `the note: ${picker.note}`);
  assert(picker.status[0] === "1 picture to make", `the board reads ${picker.status[0]}`);
});

await w.finish();
