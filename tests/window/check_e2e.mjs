// The YouTube check and an export with sound effects in the real window, one application start: a project of
// three pictures without narration is opened on its Timeline stage; "YouTube check" shows the eight items with
// their levels, chips and fixes (screenshots in both themes at 1080×700) and keeps the check in the project; the
// export then has a sound at each cut and silence where no sound can reach, and its result shows the credits box
// and "Before you upload".
//   node tests/window/check_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun, unfinishedScript } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, sync, waitFor, check, screenshot } = w;

const SCENE_MS = 6000;
const media = path.join(scratch, "media");
fs.mkdirSync(media, { recursive: true });
const colours = ["0x2a6f97", "0xc44536", "0x3a7d44"];
colours.forEach((c, i) =>
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", `color=c=${c}:size=1280x720`, "-frames:v", "1",
    path.join(media, `p${i + 1}.png`)]));

// Pictures only: no narration, no music; still pictures with the camera off; two of them credited.
const credits = [
  { attribution: "Jane Doe / Wikimedia Commons", license: "CC BY-SA 4.0", sourceUrl: "https://commons.example/jane" },
  { attribution: "Photo by Ann on Pexels", license: "Pexels License" },
  {},
];
const project = {
  id: "fixture-check",
  title: "Harbour lights",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: 30,
  sourceMode: "stock-image",
  imageStyle: "watercolor",
  script: "",
  sfx: { enabled: true, volume: 1, cuts: "all", style: "auto" },
  lightFx: { enabled: false, strength: 0.7, cuts: "scenes", style: "auto" },
  scenes: colours.map((_, i) => ({
    id: `scene_${i + 1}`,
    index: i,
    narration: "",
    visualPrompt: "a harbour",
    durationMs: SCENE_MS,
    shots: [{
      id: `shot_${i + 1}`, footage: "stock-image", visualPrompt: "a harbour", weight: 1, transition: "none",
      visual: { kind: "image", source: "pexels", path: path.join(media, `p${i + 1}.png`), ...credits[i] },
      animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
    }],
  })),
};

const ITEMS = ["motion", "narration", "variety", "channel", "own", "host", "disclosure", "reused"];

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  await w.saveProject(session, project);
  session = await w.openStage(session, project.id, "timeline");
  await waitFor(session, `return document.querySelector("#youtube-check-open")?.disabled === false`, "YouTube check");

  await check("YouTube check shows the eight items, their chips and fixes, and keeps the check in the project", async () => {
    await w.resize(session, 1080, 700);
    await driver.click(session, "#youtube-check-open");
    await waitFor(session, `return document.querySelectorAll("[data-check-item]").length === 8`, "the check's items");
    const seen = await sync(session, `
      const all = (css) => [...document.querySelectorAll(css)];
      return {
        heading: document.querySelector("#youtube-check-heading").textContent,
        items: all("[data-check-item]").map((i) => i.dataset.checkItem + ":" + i.dataset.level),
        chips: all("[data-check-chips] span").map((c) => c.textContent),
        fixes: all("[data-fix]").map((b) => b.textContent),
        reused: document.querySelector('[data-check-item="reused"] p').textContent,
        note: document.querySelector("#check-note").textContent,
      };`);
    assert(seen.heading === "YouTube check", seen.heading);
    assert(JSON.stringify(seen.items.map((i) => i.split(":")[0])) === JSON.stringify(ITEMS), JSON.stringify(seen.items));
    // Still pictures without a voice: both warn; the credited picture asks for a look.
    assert(seen.items.includes("motion:warn") && seen.items.includes("narration:warn") &&
      seen.items.includes("reused:look"), JSON.stringify(seen.items));
    assert(JSON.stringify(seen.chips) === '["Motion 0%","Voice 0%","2 warnings","1 worth a look"]', JSON.stringify(seen.chips));
    assert(seen.reused === "1 source must be credited in the video's description: their licence asks for it.", seen.reused);
    assert(JSON.stringify(seen.fixes) ===
      '["Aim the camera","Add words & marks","Add atmosphere","Copy credits"]', JSON.stringify(seen.fixes));
    assert(seen.note === "The report is saved with the project.", seen.note);
    const problems = [];
    // The rail's theme switch lies under the dialog's backdrop: it is pressed from the page.
    const theme = (dark) => sync(session, `if (document.documentElement.classList.contains("dark") !== ${dark})
      document.querySelector("#theme").click(); return null;`);
    for (const dark of [false, true]) {
      await theme(dark);
      await waitFor(session, `return document.documentElement.classList.contains("dark") === ${dark}`, "the theme");
      problems.push(...(await sync(session, unfinishedScript)).map((p) => `${dark ? "dark" : "light"}: ${p}`));
      await screenshot(session, `youtube-check-1080x700-${dark ? "dark" : "light"}.png`);
    }
    await theme(false);
    assert(problems.length === 0, problems.join("; "));
    let doc;
    for (const end = Date.now() + w.patience(15000); Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
      doc = await w.invoke(session, "project_load", { id: project.id });
      if (doc.youtubeCheck) break;
    }
    assert(doc.youtubeCheck?.items?.length === 8 && doc.youtubeCheck.durationMs === 3 * SCENE_MS,
      JSON.stringify(doc.youtubeCheck)?.slice(0, 300));
    // "Add atmosphere" places them on the open project by its words: pictures without narration get none.
    await driver.click(session, '[data-fix="atmosphere"]');
    await waitFor(session, `return document.querySelector("#check-note").textContent === "Atmosphere on 0 shots."`,
      "the atmospheres placed");
    // Copying the credits either copies them or says the clipboard was refused.
    await driver.click(session, '[data-fix="credits"]');
    await waitFor(session, `return document.querySelector('[data-fix="credits"]').textContent === "Copied" ||
      document.querySelector("#check-note").textContent.startsWith("The clipboard was refused.")`, "the credits copied");
    await driver.click(session, "#check-done");
    await waitFor(session, `return document.querySelector("#youtube-check") === null`, "the dialog to close");
  });

  await check("an export of pictures without narration has a sound at each cut and silence elsewhere, and shows the credits", async () => {
    const out = await w.exportMp4(session, "harbour");
    const result = await sync(session, `return {
      credits: document.querySelector("[data-credits] h3")?.textContent,
      rows: [...document.querySelectorAll("[data-credits] li")].map((l) => l.textContent),
      upload: [...document.querySelectorAll("[data-before-upload] li")].map((l) => l.textContent.split(":")[0]),
    };`);
    assert(result.credits === "1 of these must be credited", JSON.stringify(result));
    assert(JSON.stringify(result.rows) ===
      '["Jane Doe / Wikimedia Commons — CC BY-SA 4.0","Photo by Ann on Pexels — Pexels License"]', JSON.stringify(result));
    assert(JSON.stringify(result.upload) === '["Motion","Narration"]', JSON.stringify(result));
    await screenshot(session, "check-export-result.png");
    await driver.click(session, "#export-done");

    // Silences of at least 0.3 s under -60 dB in the video's sound.
    const probe = spawnSync("ffmpeg", ["-hide_banner", "-nostdin", "-i", out, "-af", "silencedetect=noise=-60dB:d=0.3",
      "-f", "null", "-"], { encoding: "utf8" });
    assert(probe.status === 0, probe.stderr.slice(-400));
    const silences = [];
    for (const line of probe.stderr.split("\n")) {
      const s = /silence_start: ([0-9.]+)/.exec(line);
      if (s) silences.push([Number(s[1]), Infinity]);
      const e = /silence_end: ([0-9.]+)/.exec(line);
      if (e && silences.length > 0) silences[silences.length - 1][1] = Number(e[1]);
    }
    console.log(`# silences: ${JSON.stringify(silences)}`);
    const silent = (a, b) => silences.some(([s, e]) => s <= a + 0.05 && e >= b - 0.05);
    const sounding = (t) => !silences.some(([s, e]) => s < t && e > t);
    // A sound peaks on each cut; the library's longest sound (about 2 s) cannot reach further than 2.1 s from it.
    for (const cut of [6, 12]) assert(sounding(cut), `no sound at the cut at ${cut} s: ${JSON.stringify(silences)}`);
    for (const [a, b] of [[0, 3.8], [8.2, 9.8], [14.2, 17.8]])
      assert(silent(a, b), `sound between ${a} and ${b} s: ${JSON.stringify(silences)}`);
  });
} catch (e) {
  w.fail("the check run", e);
}
await w.finish();
