// The Voice stage in the real window: a scene voiced by a loopback speech service (standing in for the ZeriTTS
// application, which needs no key) and its captions timed by a loopback transcription service, its take played
// (the only take given an audio element), and the voice preview played to its end. Run by scripts/test.d/window.sh:
//   node tests/window/voice_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { assert, startWindowRun, unfinishedScript } from "./harness.mjs";
import { MS_PER_WORD, startSpeechFake, wordsOf } from "./fakes/speech.mjs";
import { startTranscriptionFake } from "./fakes/transcription.mjs";

const NARRATION = [
  "The keeper climbed the stairs every night.",
  "Ships passed safely because of the small light.",
];
const first = wordsOf(NARRATION[0]);
// The transcription hears the first scene's words where the fake speech put them.
const heard = first.map((w, i) => [w.replace(/[.,]/g, ""), (i * MS_PER_WORD) / 1000, (i * MS_PER_WORD + 350) / 1000]);
const speech = await startSpeechFake();
const transcription = await startTranscriptionFake(NARRATION[0], heard);

const w = await startWindowRun({
  env: { LUMARRO_ENDPOINTS: `groq=${transcription.url},zeri_tts=${speech.url},edge_tts=${speech.url}` },
  cleanup: [() => speech.close(), () => transcription.close()],
});
const { driver, sync, waitFor, check, screenshot } = w;

const PROJECT = {
  id: "voice-e2e",
  title: "Voiced by a fake",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: 30,
  sourceMode: "ai-image",
  script: NARRATION.join("\n\n"),
  transcription: "groq",
  voice: { provider: "zeri", model: "", name: "af_bella", rate: "+0%", pitch: "+0Hz" },
  scenes: NARRATION.map((narration, index) => ({ id: `scene_${index + 1}`, index, narration, visualPrompt: narration })),
};

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  await w.invoke(session, "keychain_set", { key: "GROQ_API_KEY", value: "test-key" });
  const now = Date.now();
  await w.invoke(session, "project_save", {
    id: PROJECT.id,
    project: { ...PROJECT, createdAt: now, updatedAt: now },
    summary: { id: PROJECT.id, title: PROJECT.title, createdAt: now, updatedAt: now, aspectRatio: "16:9",
      imageStyle: "cinematic", sourceMode: "ai-image", sceneCount: 2, narrationMs: 0, voicedCount: 0, shotCount: 2, visualCount: 0 },
  });
  // A second project of three scenes, none voiced yet.
  const batch = { ...PROJECT, id: "voice-batch", title: "Voiced in one go",
    scenes: [...NARRATION, "The light still turns today."].map((narration, index) =>
      ({ id: `batch_${index + 1}`, index, narration, visualPrompt: narration })) };
  await w.invoke(session, "project_save", {
    id: batch.id, project: { ...batch, createdAt: now, updatedAt: now },
    summary: { id: batch.id, title: batch.title, createdAt: now, updatedAt: now, aspectRatio: "16:9",
      imageStyle: "cinematic", sourceMode: "ai-image", sceneCount: 3, narrationMs: 0, voicedCount: 0, shotCount: 3, visualCount: 0 },
  });
  session = await w.openStage(session, PROJECT.id, "voice");
  await waitFor(session, `return document.querySelector('[data-stage="voice"]') !== null`, "the Voice stage");

  await check("Generate on a scene voices it and times its captions: its length and word count show", async () => {
    const scene = `[data-voice-scene="scene_1"]`;
    await waitFor(session, `return document.querySelector('${scene} [data-generate]')?.textContent === "Generate"`, "Generate");
    await driver.click(session, `${scene} [data-generate]`);
    await waitFor(session, `return document.querySelector('${scene} [data-captions]')?.textContent === "${first.length} words"
      || document.querySelector('${scene} [role="alert"]') !== null`, "the take and its captions", 60000);
    const shown = await sync(session, `const s = document.querySelector('${scene}');
      return { length: s.querySelector("[data-take-length]")?.textContent, captions: s.querySelector("[data-captions]")?.textContent,
        error: s.querySelector('[role="alert"]')?.textContent ?? null };`);
    assert(shown.error === null, shown.error);
    assert(shown.length === `${((first.length * MS_PER_WORD) / 1000).toFixed(1)}s`, JSON.stringify(shown));
    assert(shown.captions === `${first.length} words`, JSON.stringify(shown));
    assert(speech.requests.length === 1 && speech.requests[0].text === NARRATION[0] && speech.requests[0].voice === "af_bella",
      JSON.stringify(speech.requests));
    assert(transcription.requests.at(-1)?.authorization === "Bearer test-key", JSON.stringify(transcription.requests));
    assert(await sync(session, `return document.querySelector("#voiced-count").textContent`) === "Voiced 1 / 2 scenes", "the side panel");
    await screenshot(session, "voice-stage.png");
  });

  await check("a take gets an audio element only once it is played, and plays", async () => {
    const takes = `return [...document.querySelectorAll("[data-take-audio]")].map((a) => a.closest("[data-voice-scene]").dataset.voiceScene)`;
    assert(JSON.stringify(await sync(session, takes)) === "[]", "an audio element before any take was played");
    await driver.click(session, '[data-voice-scene="scene_1"] [data-take-player] button');
    await waitFor(session, `const a = document.querySelector("[data-take-audio]"); return !!a && a.currentTime > 0`,
      "the first take to play", 30000);
    assert(JSON.stringify(await sync(session, takes)) === '["scene_1"]', JSON.stringify(await sync(session, takes)));
    await waitFor(session, `return document.querySelector('[data-voice-scene="scene_1"] [aria-label="Pause"]') !== null`, "Pause");
  });

  await check("the voice preview reads a sample of the first scenes and plays to its end", async () => {
    await driver.click(session, "#voice-preview");
    await waitFor(session, `const s = document.querySelector("[data-preview]")?.dataset.preview;
      return s === "ended" || document.querySelector('[data-preview] [role="alert"]') !== null`, "the preview to end", 60000);
    const alert = await sync(session, `return document.querySelector('[data-preview] [role="alert"]')?.textContent ?? null`);
    assert(alert === null, alert);
    const asked = speech.requests.at(-1);
    assert(asked.text === NARRATION.join(" "), JSON.stringify(asked));
  });

  await check("the process is named lumarro", async () => {
    const ours = execFileSync("pgrep", ["-x", "lumarro"], { encoding: "utf8" }).split("\n").filter(Boolean)
      .filter((pid) => {
        try {
          return fs.readFileSync(`/proc/${pid}/environ`, "utf8").includes(`XDG_DATA_HOME=${w.env.XDG_DATA_HOME}`);
        } catch {
          return false;
        }
      });
    assert(ours.length === 1, `pgrep -x lumarro found ${ours.length} processes of this run`);
  });

  // Opened from the project list of the same window.
  await driver.click(session, '[data-rail="Projects"]');
  await waitFor(session, `return document.querySelector('[data-project="${batch.id}"] button') !== null`, "the batch project's card");
  await driver.click(session, `[data-project="${batch.id}"] button`);
  await waitFor(session, `return document.querySelector('[data-stage-tab="voice"]') !== null`, "the project frame");
  await driver.click(session, '[data-stage-tab="voice"]');
  await waitFor(session, `return document.querySelector('[data-stage="voice"] #voice-batch') !== null`, "the batch project's Voice stage");

  await check("the Voice stage names the voice, not its id, and looks finished", async () => {
    await waitFor(session, `return document.body.textContent.includes("Bella")`, "the voice's name");
    const problems = await sync(session, unfinishedScript);
    assert(problems.length === 0, problems.join("; "));
  });

  await check("Generate 3 scenes voices every scene with one click", async () => {
    const before = speech.requests.length;
    assert(await sync(session, `return document.querySelector("#voice-batch")?.textContent`) === "Generate 3 scenes", "the batch button");
    await driver.click(session, "#voice-batch");
    await waitFor(session, `return document.querySelector("#voiced-count")?.textContent === "Voiced 3 / 3 scenes"
      && document.querySelector("#voice-batch")?.textContent === "Regenerate all"`, "three takes", 90000);
    const asked = speech.requests.slice(before).map((r) => r.text);
    assert(JSON.stringify(asked) === JSON.stringify(batch.scenes.map((x) => x.narration)), JSON.stringify(asked));
    await screenshot(session, "voice-stage-batch.png");
  });

  // The speech fake has no voice-clone engine: every voice-clone address answers 404.
  await check("a voice-clone engine that fails is said once, the header names its language as the picker does, and a failed preview goes with its service", async () => {
    const service = (id) => sync(session, `const s = document.querySelector("#voice-service");
      s.value = arguments[0]; s.dispatchEvent(new Event("change", { bubbles: true })); return null;`, [id]);
    await service("musaclone");
    await waitFor(session, `const panel = document.querySelector('[data-panel="voice"]');
      return !!panel?.querySelector('[data-panel="zeri-clone"] [role="alert"]') && !panel.textContent.includes("Loading voices")`,
      "the voice-clone engine's status and voices", 30000);
    await new Promise((r) => setTimeout(r, 500));
    const said = await sync(session, `return [...document.querySelectorAll('[data-panel="voice"] [role="alert"]')].map((a) => a.textContent)`);
    assert(said.length === 1, `the failure is said ${said.length} times: ${JSON.stringify(said)}`);
    // The stage's header names the language as its picker does, not by its id.
    const header = `const model = document.querySelector('select[aria-label="Language"]');
      const spans = [...document.querySelectorAll('[data-stage="voice"] header span')].map((s) => s.textContent);
      return { id: model.value, label: model.selectedOptions[0].textContent, spans };`;
    await waitFor(session, `const h = (() => { ${header} })(); return h.spans.includes(h.label) && !h.spans.includes(h.id)`,
      "the header to name the language", 5000).catch(async () => { throw new Error(JSON.stringify(await sync(session, header))); });
    await screenshot(session, "voice-clone-unusable.png");

    await driver.click(session, "#voice-preview");
    await waitFor(session, `return document.querySelector('[data-preview] [role="alert"]') !== null`, "the preview to fail", 30000);
    await service("zeri");
    await waitFor(session, `return document.querySelector("#voice-service").value === "zeri"
      && document.querySelector('[data-preview] [role="alert"]') === null`, "the failed preview to go with its service", 5000);
  });

  await check("a chosen voice the filter hides is named in the voice select, and the stage looks finished", async () => {
    const set = (css, value) => sync(session, `const s = document.querySelector(arguments[0]);
      s.value = arguments[1]; s.dispatchEvent(new Event("change", { bubbles: true })); return null;`, [css, value]);
    await set("#voice-service", "edge");
    await waitFor(session, `return !!document.querySelector('[data-panel="voice"] select[aria-label="Gender"]')`, "the catalogue", 30000);
    await set("#voice-name", "en-US-AndrewMultilingualNeural");
    await set('[data-panel="voice"] select[aria-label="Gender"]', "Female");
    const chosen = `const s = document.querySelector("#voice-name"); return { value: s.value, label: s.selectedOptions[0]?.textContent }`;
    await waitFor(session, `const c = (() => { ${chosen} })();
      return c.value === "en-US-AndrewMultilingualNeural" && c.label === "AndrewMultilingual - English (United States)"`,
      "the hidden voice named", 5000).catch(async () => { throw new Error(JSON.stringify(await sync(session, chosen))); });
    await w.looksFinished(session, "voice-hidden-choice");
  });
} catch (e) {
  w.fail("the Voice stage run", e);
}
await w.finish();
