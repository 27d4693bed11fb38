// Picture style, colour look and direction settings in the real window. A fixture project opened on its Script
// stage: a preset style and a custom style made in the editor are saved in the project, and a later edit of the
// custom style leaves the project's copy; a look chosen on the Look & FX tab is saved with its grain, vignette and
// cinema bars, and its tiles show the project's own picture through the look's SVG filter (black & white turns the
// blue picture grey). The image pickers choose a service and model, with which the style's preview is drawn (Together
// AI faked on loopback). The wizard's Visual style, Colour, Direction and Models steps make a project with what was
// picked, and the Review step reports it. Every filled place is photographed in both themes at two window sizes.
//   node tests/window/style_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { assert, startWindowRun, unfinishedScript } from "./harness.mjs";

// Together AI's image endpoint, faked on loopback: every generation answers one small picture as base64.
const fakePicture = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "style-e2e-")), "preview.png");
execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "color=c=orange:s=320x180", "-frames:v", "1", "-y", fakePicture]);
const generations = [];
const together = http.createServer((req, res) => {
  const chunks = [];
  req.on("data", (c) => chunks.push(c));
  req.on("end", () => {
    if (req.method !== "POST" || req.url !== "/v1/images/generations" || req.headers.authorization !== "Bearer together-test-key") {
      res.writeHead(401, { "content-type": "application/json" }).end('{"error":{"message":"unauthorized"}}');
      return;
    }
    generations.push(JSON.parse(Buffer.concat(chunks).toString("utf8")));
    const b64 = fs.readFileSync(fakePicture).toString("base64");
    res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify({ data: [{ b64_json: b64 }] }));
  });
});
await new Promise((resolve) => together.listen(0, "127.0.0.1", resolve));

const w = await startWindowRun({
  env: { LUMARRO_ENDPOINTS: `together=http://127.0.0.1:${together.address().port}` },
  cleanup: [() => new Promise((r) => together.close(r))],
});
const { driver, wd, sync, waitFor, check, screenshot } = w;

const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "projects");
// The page reads pictures only from granted folders: the fixture's media go in the application's workspace.
const media = path.join(w.workspace, "style-media");
execFileSync("bash", [path.join(fixturesDir, "media.sh"), media]);
const project = JSON.parse(fs.readFileSync(path.join(fixturesDir, "two-scenes.json"), "utf8").replaceAll("$MEDIA", media));
project.id = "fixture-style";
project.title = "Style and look";

let session;
const saved = () => sync(session, `return window.__lumarroTest.openProjectNow()`);
const clickText = (css, text) =>
  sync(session, `const b = [...document.querySelectorAll(${JSON.stringify(css)})].find((e) => e.textContent.trim() === ${JSON.stringify(text)});
    if (!b) return false; b.click(); return true;`);
/** Replaces a field's text: emptied as an input event React sees, then typed (a line break is the Return key). */
const retype = async (css, text) => {
  await sync(session, `const el = document.querySelector(${JSON.stringify(css)});
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, "");
    el.dispatchEvent(new Event("input", { bubbles: true })); return null;`);
  await waitFor(session, `return document.querySelector(${JSON.stringify(css)}).value === ""`, "the field to empty");
  await driver.type(session, css, text.replaceAll("\n", "\uE006"));
  await waitFor(session, `return document.querySelector(${JSON.stringify(css)}).value === ${JSON.stringify(text)}`, "the typed text");
};
const SIZES = [
  [1360, 860],
  [1080, 700],
];
/** Checks the screen looks finished and photographs it in both themes at both sizes. */
const photograph = async (name) => {
  for (const [width, height] of SIZES) {
    await w.resize(session, width, height);
    for (const dark of [false, true]) {
      await w.theme(session, dark);
      const problems = await sync(session, unfinishedScript);
      assert(problems.length === 0, `${name} ${width}×${height} ${dark ? "dark" : "light"}: ${problems.join("; ")}`);
      await screenshot(session, `${name}-${width}-${dark ? "dark" : "light"}.png`);
    }
  }
  await w.theme(session, false);
  await w.resize(session, 1360, 860);
};
/** The colour of the screen at the centre of an element, read from a screenshot. */
const colourAt = async (css) => {
  const box = await sync(session, `const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];`);
  const png = path.join(w.artifacts, "style-look-tiles.png");
  fs.writeFileSync(png, Buffer.from(await wd("GET", `/session/${session}/screenshot`), "base64"));
  const raw = execFileSync("ffmpeg", ["-v", "error", "-i", png, "-vf", `crop=1:1:${box[0]}:${box[1]}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
  return [...raw.subarray(0, 3)];
};

try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  await w.saveProject(session, project);
  session = await w.openStage(session, project.id, "script");
  await waitFor(session, `return document.querySelector('[data-panel="style-picker"]') !== null`, "the Visuals tab");

  await check("a preset and a custom style are saved in the project, and editing the custom style leaves its copy", async () => {
    await driver.click(session, '[data-style="anime"]');
    await waitFor(session, `return window.__lumarroTest.openProjectNow().imageStyle === "anime"`, "the preset saved");

    await driver.click(session, "#add-custom-style");
    await waitFor(session, `return document.querySelector("#custom-style-editor") !== null`, "the editor");
    await driver.type(session, 'input[aria-label="Style name"]', "Ink Wash");
    assert(await clickText("#custom-style-editor button", "Blank template"), "no Blank template");
    await waitFor(session, `return document.querySelector("#custom-style-editor").textContent
      .includes("Replace every [ … ] with your own words, or delete that line.")`, "the placeholder refusal");
    await retype('textarea[aria-label="Style text"]', "Medium: ink wash on rice paper, 8k masterpiece");
    await waitFor(session, `return document.querySelector("#custom-style-editor").textContent
      .includes("“8k, masterpiece” adds little on today's image models")`, "the quality words warning");
    // quality words only warn: the style could be saved as it is
    assert(!(await sync(session, `return document.querySelector("#save-custom-style").disabled`)), "quality words refuse the save");
    await retype('textarea[aria-label="Style text"]', "Medium: ink wash on rice paper\nMood: quiet");
    await waitFor(session, `return !document.querySelector("#save-custom-style").disabled`, "Save to be enabled");
    await driver.click(session, "#save-custom-style");
    await waitFor(session, `return document.querySelector('[data-style^="custom:"]') !== null`, "the custom style tile");
    await driver.click(session, '[data-style^="custom:"]');
    await waitFor(session, `return window.__lumarroTest.openProjectNow().imageStyle.startsWith("custom:")`, "the custom style saved");
    const chosen = await saved();
    assert(chosen.customStyle?.prompt === "Medium: ink wash on rice paper; Mood: quiet", JSON.stringify(chosen.customStyle));

    // A second style may not take the name ignoring case.
    await driver.click(session, "#add-custom-style");
    await driver.type(session, 'input[aria-label="Style name"]', "ink WASH");
    await waitFor(session, `return document.querySelector("#custom-style-editor").textContent
      .includes("You already have a style called “Ink Wash”.")`, "the name refusal");
    assert(await clickText("#custom-style-editor button", "Cancel"), "no Cancel");

    assert(await clickText('[data-panel="style-picker"] button', "Edit style"), "no Edit style");
    await waitFor(session, `return document.querySelector("#custom-style-editor h2")?.textContent === "Edit custom style"`, "the edit");
    await retype('textarea[aria-label="Style text"]', "Medium: neon paint");
    await driver.click(session, "#save-custom-style");
    await waitFor(session, `return document.querySelector("#custom-style-editor") === null`, "the editor to close");
    const stored = await sync(session, `return JSON.parse(localStorage.getItem("lumarro.customStyles"))`);
    assert(stored.length === 1 && stored[0].prompt === "Medium: neon paint", JSON.stringify(stored));
    const after = await saved();
    assert(after.customStyle?.prompt === "Medium: ink wash on rice paper; Mood: quiet", JSON.stringify(after.customStyle));
    await photograph("style-script-visuals");
  });

  await check("the image pickers choose Together and its model, and Generate preview draws the style with them", async () => {
    await w.invoke(session, "keychain_set", { key: "TOGETHER_API_KEY", value: "together-test-key" });
    // The page's own key store call tells its pickers so; this one came from outside the page.
    await sync(session, `window.dispatchEvent(new Event("keychain-changed")); return null;`);
    const provider = 'select[aria-label="Image provider"]';
    await waitFor(session, `return [...document.querySelectorAll('${provider} option')].some((o) => o.textContent === "Together AI")`,
      "Together offered once its key is stored");
    await sync(session, `const s = document.querySelector('${provider}');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(s, "together");
      s.dispatchEvent(new Event("change", { bubbles: true })); return null;`);
    await waitFor(session, `const a = window.__lumarroTest.openProjectNow().auto;
      return a.imageProvider === "together" && a.imageModel === "black-forest-labs/FLUX.2-dev"`, "Together's first model");
    const models = await sync(session, `return [...document.querySelectorAll('select[aria-label="Image model"] option')].map((o) => o.textContent)`);
    assert(models[0] === "FLUX.2 Dev · $15/1k" && models.includes("Juggernaut Lightning Flux · $1.75/1k"), JSON.stringify(models));

    assert(await clickText('[data-panel="style-picker"] button', "Edit style"), "no Edit style");
    await waitFor(session, `return document.querySelector("#custom-style-editor") !== null`, "the editor");
    assert(await clickText("#custom-style-editor button", "Generate preview"), "no Generate preview");
    await waitFor(session, `return document.querySelector("#custom-style-editor [data-preview]")?.complete === true
      && document.querySelector("#custom-style-editor [data-preview]").naturalWidth === 320`, "the preview picture", 60000);
    assert(generations.length === 1, `${generations.length} generations`);
    const { model, prompt } = generations[0];
    assert(model === "black-forest-labs/FLUX.2-dev", model);
    assert(prompt.includes("neon paint") && prompt.includes("a traveler with a loyal dog"), prompt);
    await driver.click(session, "#save-custom-style");
    await waitFor(session, `return document.querySelector("#custom-style-editor") === null`, "the editor to close");
    const stored = await sync(session, `return JSON.parse(localStorage.getItem("lumarro.customStyles"))`);
    assert(/style_preview_custom_/.test(stored[0].preview ?? ""), JSON.stringify(stored));
    await waitFor(session, `return document.querySelector('[data-style^="custom:"] img')?.naturalWidth === 320`, "the tile's preview");
  });

  await check("a look is saved with its grain, vignette and bars, and its tiles filter the project's picture", async () => {
    assert(await clickText('[role="tab"]', "Look & FX"), "no Look & FX tab");
    await waitFor(session, `return document.querySelector('[data-look="noir"] image')?.getAttribute("href")?.startsWith("/__asset/")`,
      "the tiles to show the project's picture");
    await driver.click(session, '[data-look="noir"]');
    await driver.click(session, '[data-switch="letterbox"]');
    await waitFor(session, `const l = window.__lumarroTest.openProjectNow().look;
      return l?.preset === "noir" && l.grain === "fine" && l.vignette === "strong" && l.letterbox === true`, "the look saved");
    const hint = await sync(session, `return document.querySelector("[data-look-hint]").textContent`);
    assert(hint.endsWith(" Maps, charts, text cards and the hook keep their own colours."), hint);
    // The fixture's first picture is blue: plain on the None tile, grey through black & white.
    await sync(session, `document.querySelector('[data-look="bw"]').scrollIntoView({ block: "center" }); return null;`);
    const plain = await colourAt('[data-look="none"] svg');
    const grey = await colourAt('[data-look="bw"] svg');
    assert(plain[2] - plain[0] > 50, `the None tile shows ${plain}`);
    assert(Math.max(...grey) - Math.min(...grey) <= 4 && grey[0] > 40 && grey[0] < 140, `the black & white tile shows ${grey}`);
    await photograph("style-script-look");
  });

  await check("the timeline inspector's Look tab edits the project's look", async () => {
    await driver.click(session, '[data-stage-tab="timeline"]');
    await waitFor(session, `return document.querySelector("[data-scene-tabs]") !== null`, "the scene inspector");
    assert(await clickText("[data-scene-tabs] button", "Look"), "no Look tab");
    await waitFor(session, `return document.querySelector("[data-every-scene]") !== null
      && document.querySelector('[data-look="vintage"]') !== null`, "the Look tab");
    await driver.click(session, '[data-look="vintage"]');
    await waitFor(session, `return window.__lumarroTest.openProjectNow().look?.preset === "vintage"`, "the look saved");
    await photograph("style-timeline-look");
  });

  await check("the wizard's style, colour, direction and models steps make the project, and Review reports them", async () => {
    await driver.click(session, '[data-rail="Dashboard"]');
    await driver.click(session, '[data-tool="video"] button');
    await waitFor(session, `return document.querySelector('[data-screen="wizard"]') !== null`, "the wizard");
    await driver.type(session, "#script", "The keeper climbed the stairs.\uE006\uE006The lamp never went dark.");
    const step = async (n) => {
      await driver.click(session, "#continue");
      await waitFor(session, `return document.querySelector("#step-line").textContent.startsWith("Step ${n} of 10")`, `step ${n}`);
    };
    await step(2);
    await step(3);
    // Direction: the AI Director with its settings; the last source besides charts and maps stays ticked.
    await sync(session, `[...document.querySelectorAll("button")].find((b) => b.textContent === "AI Director").click(); return null;`);
    await waitFor(session, `return document.querySelector('[data-panel="director-settings"]') !== null`, "the director settings");
    await driver.click(session, '[data-source="stock-image"]');
    await driver.click(session, '[data-source="stock-video"]');
    await driver.click(session, '[data-source="chart"]');
    await driver.click(session, '[data-source="ai-image"]');
    await waitFor(session, `return document.querySelector("[data-refused]")?.textContent
      === "The director needs at least one source besides charts and maps"`, "the refusal");
    assert(await sync(session, `return document.querySelector('[data-source="ai-image"]').checked`), "the last source was unticked");
    await driver.click(session, '[data-switch="auto"]');
    await photograph("style-wizard-direction");
    await step(4);
    // A vertical frame has no room for cinema bars.
    await sync(session, `[...document.querySelectorAll("button")].find((b) => b.textContent === "9:16 Vertical").click(); return null;`);
    await step(5);
    await driver.click(session, '[data-style="ghibli"]');
    await photograph("style-wizard-style");
    await step(6);
    await driver.click(session, '[data-look="vintage"]');
    assert(await sync(session, `return document.querySelector('[data-switch="letterbox"]').disabled`), "bars allowed on 9:16");
    await photograph("style-wizard-colour");
    await step(7);
    await driver.click(session, '[data-switch="consistency"]');
    await waitFor(session, `return document.querySelector('select[aria-label="Image provider"]').value === "runware"`, "Runware");
    // At 1080 px nothing in the step scrolls sideways, whatever the longest choice of a list (the vision service's
    // "Automatic (…)" and its models).
    await w.resize(session, 1080, 700);
    for (const provider of ["auto", "gemini"]) {
      await sync(session, `const s = document.querySelector('select[aria-label="Vision provider"]');
        Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(s, ${JSON.stringify(provider)});
        s.dispatchEvent(new Event("change", { bubbles: true })); return null;`);
      await waitFor(session, `return document.querySelector('select[aria-label="Vision provider"]').value === ${JSON.stringify(provider)}`, provider);
      const wide = await sync(session, `return [...document.querySelectorAll('[data-screen="wizard"], [data-screen="wizard"] *')]
        .filter((el) => el.scrollWidth > el.clientWidth + 1 && /auto|scroll/.test(getComputedStyle(el).overflowX))
        .map((el) => el.tagName.toLowerCase() + "." + String(el.className).split(" ").slice(0, 3).join(".") + " " + el.scrollWidth + " > " + el.clientWidth)`);
      assert(wide.length === 0, `the Models step scrolls sideways at 1080 px with ${provider}: ${wide.join("; ")}`);
    }
    await w.resize(session, 1360, 860);
    await photograph("style-wizard-models");
    for (const n of [8, 9, 10]) await step(n);
    const review = await sync(session, `return Object.fromEntries([...document.querySelectorAll("#review-steps > li")].map((li) =>
      [li.children[0].textContent, li.children[1].textContent]))`);
    assert(review["Visual style"] === "Ghibli", JSON.stringify(review));
    assert(review.Colour === "Vintage film · Fine grain · Soft vignette", JSON.stringify(review));
    assert(review.Direction === "AI Director · Auto mode", JSON.stringify(review));
    assert(review.Models.includes("Runware") && review.Models.includes("Consistent characters"), JSON.stringify(review));
    await driver.click(session, "#create");
    await waitFor(session, `return document.querySelector('[data-stage="scenes"]') !== null`, "the Scenes stage", 60000);
    const made = await saved();
    assert(made.imageStyle === "ghibli" && made.look?.preset === "vintage" && made.look.letterbox === false, JSON.stringify(made.look));
    assert(JSON.stringify(made.director.palette) === '["ai-image","chart"]', JSON.stringify(made.director.palette));
    assert(made.consistency === true && made.auto.imageProvider === "runware" && made.auto.enabled, JSON.stringify(made.auto));
  });

  await check("the Script stage's AI & Auto tab edits the director's settings, and the chapters warning has its switch below", async () => {
    await driver.click(session, '[data-stage-tab="script"]');
    await waitFor(session, `return document.querySelector('[data-stage="script"]') !== null`, "the Script stage");
    assert(await clickText('[role="tab"]', "AI & Auto"), "no AI & Auto tab");
    const panel = '[data-stage="script"] [data-panel="director-settings"]';
    await waitFor(session, `return document.querySelector('${panel}') !== null`, "the director settings");
    await driver.click(session, `${panel} [data-pacing="punchy"]`);
    await driver.click(session, `${panel} [data-switch="chapterTitles"]`);
    await driver.click(session, `${panel} [data-switch="storyContinuity"]`);
    await waitFor(session, `const d = window.__lumarroTest.openProjectNow().director;
      return d.pacing === "punchy" && d.chapterTitles === true && d.storyContinuity === false`, "the settings saved");
    /** Whether the chapters warning shows in a panel with the continuity switch after it. */
    const switchBelow = (css) => sync(session, `const warning = document.querySelector('${css} [data-warning="chapters"]');
      const below = document.querySelector('${css} [data-switch="storyContinuity"]');
      return !!warning && warning.textContent === "Needs Story continuity, which finds the chapters — it is off below."
        && !!below && (warning.compareDocumentPosition(below) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0`);
    assert(await switchBelow(panel), "the Script stage's warning without the switch below it");
    await sync(session, `document.querySelector('${panel} [data-warning="chapters"]').scrollIntoView({ block: "center" }); return null;`);
    await photograph("style-script-direction");

    // The story-marks panel of the Visuals stage has no continuity switch of its own: it shows one under the warning.
    await driver.click(session, '[data-stage-tab="visuals"]');
    await waitFor(session, `return document.querySelector("#marks-panel") !== null`, "the story-marks panel");
    assert(await clickText("#marks-panel button", "Edit"), "no Edit");
    await waitFor(session, `return document.querySelector('#marks-panel [data-warning="chapters"]') !== null`, "the warning");
    assert(await switchBelow("#marks-panel"), "the story-marks panel's warning without the switch below it");
    await sync(session, `document.querySelector("#marks-panel").scrollIntoView({ block: "center" }); return null;`);
    await photograph("style-visuals-marks");
    await driver.click(session, '#marks-panel [data-switch="storyContinuity"]');
    await waitFor(session, `return window.__lumarroTest.openProjectNow().director.storyContinuity === true
      && document.querySelector('#marks-panel [data-warning="chapters"]') === null`, "continuity switched on");
  });
} catch (e) {
  w.fail("the style run", e);
}
await w.finish();
