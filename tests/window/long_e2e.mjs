// A 900-scene voiced project in the real window: the Scenes, Voice, Plan and Visuals stages draw only the scenes near
// the view (a few dozen rows, not 900) and the Timeline only the blocks near its view, scrolling reaches the last scene, and
// the Voice stage gives a take its audio element only when it is played and drops it when the stage is left. Every
// stage shows. bench/window-memory times the same
// project's stage switches and memory. Run by scripts/test.d/window.sh:
//   node tests/window/long_e2e.mjs <lumarro binary> <artifact folder>
import { assert, startWindowRun } from "./harness.mjs";
import { longProject } from "./longProject.mjs";

const SCENES = 900;
/** More rows than any of these stages shows at 1360 × 860 with its margin above and below the view. */
const MOST_ROWS = 100;
const ROWS = { voice: "[data-voice-scene]", plan: "[data-plan-scene]", visuals: "[data-visuals-scene]" };

const w = await startWindowRun();
const { driver, sync, waitFor, check } = w;

/** Shows one stage and waits until it has painted. */
async function showStage(session, stage) {
  await driver.click(session, `[data-stage-tab="${stage}"]`);
  await waitFor(session, `return document.querySelector('[data-stage-shown="${stage}"] [data-stage]') !== null`,
    `the ${stage} stage`, 60000);
}

/** Scrolls the stage to its end until the last scene's row is in the page; answers the rows in the page then. */
const toTheEnd = `const [rows, last, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  (async () => {
    const scroller = document.querySelector("[data-stage-shown]");
    const lastRow = () => [...document.querySelectorAll(rows)].find((r) => r.matches(last));
    for (let k = 0; k < 200 && !lastRow(); k++) {
      scroller.scrollTop = scroller.scrollHeight;
      await frame();
    }
    done({ reached: !!lastRow(), rows: document.querySelectorAll(rows).length });
  })();`;

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  const id = "long-project";
  const media = await w.projectMedia(session, { id, title: "", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-image", script: "", scenes: [] });
  const project = longProject(id, SCENES, media);
  await w.saveProject(session, project);
  await waitFor(session, `return typeof window.__lumarroTest?.openProject === "function"`, "the test hooks");
  await w.openProject(session, project.id);

  const last = {
    voice: `[data-voice-scene="scene_${SCENES}"]`,
    plan: `[data-plan-scene="${SCENES}"]`,
    visuals: `[data-visuals-scene="${SCENES}"]`,
  };
  for (const stage of ["voice", "plan", "visuals"]) {
    await check(`the ${stage} stage of a ${SCENES}-scene project draws only the scenes near the view and reaches the last`, async () => {
      await showStage(session, stage);
      await waitFor(session, `return document.querySelector('${ROWS[stage]}') !== null`, `the ${stage} stage's rows`);
      const first = await sync(session, `return document.querySelectorAll('${ROWS[stage]}').length`);
      assert(first <= MOST_ROWS, `the ${stage} stage draws ${first} of ${SCENES} scenes at once`);
      const end = await driver.run(session, toTheEnd, [ROWS[stage], last[stage]]);
      assert(end.reached, `scrolling the ${stage} stage never reached scene ${SCENES}`);
      assert(end.rows <= MOST_ROWS, `at its end the ${stage} stage draws ${end.rows} of ${SCENES} scenes`);
      await w.screenshot(session, `long-${stage}-end.png`);
    });
  }

  await check(`the Scenes stage of a ${SCENES}-scene project draws only the scenes near the view; its pacing strip brings the last into view`, async () => {
    await showStage(session, "scenes");
    await waitFor(session, `return document.querySelector("[data-scene]") !== null`, "the scenes");
    const rows = `return document.querySelectorAll("#scene-list [data-scene]").length`;
    const first = await sync(session, rows);
    assert(first <= MOST_ROWS, `the Scenes stage draws ${first} of ${SCENES} scenes at once`);
    await sync(session, `document.querySelector('[title="Scene ${SCENES}"]').click(); return null;`);
    await waitFor(session, `const row = document.querySelector('[data-scene="${SCENES}"]');
      if (!row) return false;
      const box = row.getBoundingClientRect(), view = document.querySelector("[data-stage-shown]").getBoundingClientRect();
      return box.top < view.bottom && box.bottom > view.top`, `scene ${SCENES} in view`);
    const last = await sync(session, rows);
    assert(last <= MOST_ROWS, `with the last scene in view the Scenes stage draws ${last} of ${SCENES} scenes`);
  });

  await check("a take of the long project gets its audio element when played and loses it when the stage is left", async () => {
    await showStage(session, "voice");
    const audios = `return document.querySelectorAll("[data-take-audio]").length`;
    assert((await sync(session, audios)) === 0, "a take has an audio element before any was played");
    const end = await driver.run(session, toTheEnd, [ROWS.voice, last.voice]);
    assert(end.reached, `scrolling the Voice stage never reached scene ${SCENES}`);
    await sync(session, `document.querySelector('${last.voice} [data-take-player] button').click(); return null;`);
    await waitFor(session, `const a = document.querySelector("[data-take-audio]"); return !!a && a.currentTime > 0`,
      `the take of scene ${SCENES} to play`, 30000);
    assert((await sync(session, audios)) === 1, `${await sync(session, audios)} audio elements while one take plays`);
    await showStage(session, "script");
    assert((await sync(session, audios)) === 0, "an audio element is left once the Voice stage is gone");
  });

  await check(`the Timeline of a ${SCENES}-scene project holds only the blocks near the view and reaches the end`, async () => {
    await showStage(session, "timeline");
    await waitFor(session, `return document.querySelector("[data-scene-block]") !== null`, "the Timeline's scene blocks");
    const count = `const q = (s) => document.querySelectorAll(s).length;
      return { scenes: q("[data-scene-block]"), captions: q("[data-caption]"), cuts: q("[data-cut]"),
        ticks: q("[data-ruler] > div"), all: q("[data-lanes] *") }`;
    const inPage = (c) => JSON.stringify(c);
    const first = await sync(session, count);
    assert(first.scenes < SCENES / 10 && first.captions < SCENES / 2 && first.ticks < 2000 && first.all < 5000,
      `the Timeline holds ${inPage(first)}`);
    const end = await driver.run(session, `const done = arguments[0];
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      (async () => {
        const lanes = document.querySelector("[data-lanes]");
        for (let k = 0; k < 50 && !document.querySelector('[data-scene-block="${SCENES}"]'); k++) {
          lanes.scrollLeft = lanes.scrollWidth;
          await frame();
        }
        done(document.querySelector('[data-scene-block="${SCENES}"]') !== null);
      })();`);
    assert(end, `scrolling the Timeline never showed scene ${SCENES}`);
    const last = await sync(session, count);
    assert(last.scenes < SCENES / 10 && last.all < 5000, `at its end the Timeline holds ${inPage(last)}`);
    await w.screenshot(session, "long-timeline-end.png");
  });

  await check(`every stage of a ${SCENES}-scene project shows`, async () => {
    for (const stage of ["script", "scenes", "voice", "plan", "visuals", "timeline"]) {
      await showStage(session, stage);
      const error = await sync(session, `return document.querySelector('[role="alert"] h1')?.textContent ?? null`);
      assert(error === null, `the ${stage} stage shows "${error}"`);
    }
    await waitFor(session, `return document.querySelectorAll("[data-scene-block]").length > 0`, "the Timeline's scene blocks");
  });
} catch (e) {
  w.fail("the long project", e);
}
await w.finish();
