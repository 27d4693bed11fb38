// Charts, timelines and maps in the real window (WebKitGTK under Xvfb), through the page's test hooks:
//   node tests/window/graphics_e2e.mjs <lumarro binary> <artifact folder>
// A chart shot, a timeline shot and a map shot become clips through the real commands, drawn by the
// runner (frame counts checked with ffprobe); the chart and timeline are drawn again by
// `renderGraphic` and each clip is compared with the frames the page draws by PSNR. A chart without
// data and a map of a place that is nowhere are refused with their sentences while their shots keep
// their visuals, and an exported chart shot and an exported map shot show their drawn clips.
import fs from "node:fs";
import path from "node:path";
import {
  assert,
  psnrAgainstFrames,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, wd, run, waitFor, check, artifacts } = w;

const FPS = 30;
const SHOT_MS = 3000;
const BG = "#101018";

const chart = {
  kind: "bar",
  title: "Rain by month",
  unit: "mm",
  points: [
    { label: "May", value: 42 },
    { label: "June", value: 88 },
  ],
};
const timeline = {
  title: "The wall",
  events: [
    { when: "1961", label: "The wall goes up" },
    { when: "1989", label: "The wall comes down" },
  ],
};
const map = {
  kind: "route",
  places: ["Lisbon", "Madrid", "Paris"],
  vehicle: "plane",
  label: "The road north",
};
const OLD_VISUAL = { kind: "image", source: "ai", path: "/nowhere/old.png" };
const OLD_MAP_VISUAL = {
  kind: "image",
  source: "ai",
  path: "/nowhere/map.png",
};
// A 2 s map shot (kept short: every map frame projects the world): an intro of 1400 ms, then a
// hold of 1100 ms.
const MAP_SHOT_MS = 2000;
const MAP_CLIP_MS = 2500;

const scene = (id, narration, shot) => ({
  id,
  index: Number(id.slice(-1)) - 1,
  narration,
  visualPrompt: "",
  durationMs: SHOT_MS,
  shots: [{ weight: 1, visualPrompt: "", ...shot }],
});

const project = {
  id: "drawing-graphics",
  title: "Drawn charts and timelines",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-director",
  script: "",
  cardBackground: BG,
  scenes: [
    scene("scene_1", "It rained 42 mm in May and 88 in June.", {
      id: "chart_1",
      footage: "chart",
      chart,
    }),
    scene("scene_2", "The wall went up in 1961 and came down in 1989.", {
      id: "timeline_1",
      footage: "timeline",
      timeline,
    }),
    scene("scene_3", "Nothing to count here.", {
      id: "chart_2",
      footage: "chart",
      chart: { kind: "bar", points: [] },
      visual: OLD_VISUAL,
    }),
    {
      ...scene("scene_4", "From Lisbon to Madrid, then on to Paris.", {
        id: "map_1",
        footage: "map",
        map,
      }),
      durationMs: MAP_SHOT_MS,
    },
    scene("scene_5", "They sailed for Atlantis.", {
      id: "map_2",
      footage: "map",
      map: { kind: "focus", places: ["Atlantis"] },
      visual: OLD_MAP_VISUAL,
    }),
  ],
};

// The palette the page derives from the project: the caption's highlight as accent (a fixed violet
// without one), white ink on the dark background, and the ink mixed towards the background.
const mix = (a, b, t) =>
  "#" +
  [1, 3, 5]
    .map((i) => {
      const x = parseInt(a.slice(i, i + 2), 16);
      const y = parseInt(b.slice(i, i + 2), 16);
      return Math.floor(x + (y - x) * t + 0.5)
        .toString(16)
        .padStart(2, "0");
    })
    .join("");
const INK = "#ffffff";
const paletteOf = (saved) => ({
  bg: BG,
  accent: saved.caption?.highlight?.trim() || "#8b5cf6",
  ink: INK,
  muted: mix(INK, BG, 0.45),
  faint: mix(INK, BG, 0.86),
  mapTheme: "clean",
});

const CASES = [
  {
    name: "chart",
    sceneId: "scene_1",
    shotId: "chart_1",
    data: chart,
    title: chart.title,
    clipMs: SHOT_MS,
  },
  // A 3 s timeline builds in 1950 ms and holds for 500 ms.
  {
    name: "timeline",
    sceneId: "scene_2",
    shotId: "timeline_1",
    data: timeline,
    title: timeline.title,
    clipMs: 2450,
  },
];

const MAP_CASE = {
  name: "map",
  sceneId: "scene_4",
  shotId: "map_1",
  clipMs: MAP_CLIP_MS,
};

const RENDER = `
  const [sceneId, shotId, done] = arguments;
  window.__lumarroTest.renderGraphic(sceneId, shotId).then((v) => done({ v }), (e) => done({ error: String(e) }));`;

let session;
try {
  session = await w.newSession();
  await wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.renderGraphic === "function"
    && typeof window.__lumarroTest?.drawFrame === "function"`,
    "the test hooks",
  );
  await w.saveProject(session, project);
  const opened = await run(
    session,
    `const [id, done] = arguments;
    window.__lumarroTest.openProject(id).then(() => done({}), (e) => done({ error: String(e) }));`,
    [project.id],
  );
  assert(!opened.error, opened.error);

  // The signatures and visuals the runner stored, by shot.
  const drawnSig = {};
  const drawnVisual = {};
  await check(
    "the runner draws the chart, the timeline and the map into their visuals and warns of the two it cannot draw",
    async () => {
      const r = await run(
        session,
        `const done = arguments[0];
        window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`,
      );
      assert(!r.error, r.error);
      // The redraw watcher may have tried them too: every warning is about one of them.
      const refused = (m) =>
        (m.includes("scene 3") &&
          m.includes("This chart has no data to draw.")) ||
        (m.includes("scene 5") &&
          m.includes("Could not find Atlantis on the map."));
      assert(
        JSON.stringify(r.failed) ===
          JSON.stringify([
            "scene_3/chart_2/graphic",
            "scene_5/map_2/graphic",
          ]) &&
          r.warnings.length >= 2 &&
          r.warnings.every(refused),
        JSON.stringify([r.failed, r.warnings]),
      );
      for (const c of [...CASES, MAP_CASE]) {
        const visual = r.project.scenes.find((x) => x.id === c.sceneId).shots[0]
          .visual;
        assert(
          visual?.source === "graphic" && fs.existsSync(visual.path),
          JSON.stringify(visual),
        );
        const frames = Math.ceil((c.clipMs / 1000) * FPS) + 1;
        assert(
          Number(videoStream(visual.path).nb_read_frames) === frames,
          `${c.name} frames`,
        );
        drawnSig[c.shotId] = visual.screenSig;
        drawnVisual[c.shotId] = visual;
      }
      assert(
        r.project.scenes[2].shots[0].visual?.path === OLD_VISUAL.path &&
          r.project.scenes[4].shots[0].visual?.path === OLD_MAP_VISUAL.path,
        "the old visuals were not kept",
      );
    },
  );

  for (const c of CASES) {
    const frames = Math.ceil((c.clipMs / 1000) * FPS) + 1;
    let clip = null;
    await check(
      `a ${SHOT_MS} ms ${c.name} shot becomes an H.264 clip of 1920 × 1080 in ${frames} frames`,
      async () => {
        const r = await run(session, RENDER, [c.sceneId, c.shotId]);
        assert(!r.error, r.error);
        assert(
          r.v.source === "graphic" && fs.existsSync(r.v.path),
          JSON.stringify(r.v),
        );
        // The signature of its words is the key the runner stored: the shot is not drawn again.
        assert(
          typeof r.v.screenSig === "string" &&
            /^\d+:[0-9a-z]+$/.test(r.v.screenSig) &&
            r.v.screenSig === drawnSig[c.shotId],
          `screenSig ${r.v.screenSig}, the runner's ${drawnSig[c.shotId]}`,
        );
        clip = r.v.path;
        const s = videoStream(clip);
        assert(
          s.codec_name === "h264" && s.width === 1920 && s.height === 1080,
          JSON.stringify(s),
        );
        assert(
          Number(s.nb_read_frames) === frames,
          `frames: ${s.nb_read_frames}`,
        );
        const saved = await w.invoke(session, "project_load", {
          id: project.id,
        });
        const shot = saved.scenes.find((x) => x.id === c.sceneId).shots[0];
        assert(
          shot.visual?.path === clip && shot.visual.screenSig === r.v.screenSig,
          JSON.stringify(shot.visual),
        );
      },
    );

    await check(
      `the ${c.name} clip matches the frames the page draws (PSNR at least 35 dB)`,
      async () => {
        assert(clip, "no clip was made");
        const dir = path.join(scratch, `page-${c.name}`);
        fs.mkdirSync(dir, { recursive: true });
        const saved = await w.invoke(session, "project_load", {
          id: project.id,
        });
        const input = {
          data: c.data,
          title: c.title,
          shotMs: SHOT_MS,
          w: 1920,
          h: 1080,
          palette: paletteOf(saved),
        };
        for (let i = 0; i < frames; i++) {
          const f = await run(
            session,
            `const [family, input, ms, done] = arguments;
          window.__lumarroTest.drawFrame(family, input, ms).then(done, (e) => done({ error: String(e) }));`,
            [c.name, input, (i * 1000) / FPS],
          );
          assert(!f.error, f.error);
          fs.writeFileSync(
            path.join(dir, `${String(i).padStart(3, "0")}.png`),
            Buffer.from(f.png, "base64"),
          );
        }
        fs.copyFileSync(
          path.join(dir, `${String(frames - 1).padStart(3, "0")}.png`),
          path.join(artifacts, `drawing-${c.name}-end.png`),
        );
        const psnr = psnrAgainstFrames(clip, path.join(dir, "%03d.png"), FPS);
        console.log(
          `# PSNR of the ${c.name} clip against the page's frames: ${psnr} dB`,
        );
        assert(psnr >= 35, `PSNR ${psnr} dB`);
      },
    );
  }

  for (const [what, sceneIndex, shotId, sentence, old] of [
    [
      "a chart without points",
      2,
      "chart_2",
      "This chart has no data to draw.",
      OLD_VISUAL,
    ],
    [
      "a map of a place that is nowhere",
      4,
      "map_2",
      "Could not find Atlantis on the map.",
      OLD_MAP_VISUAL,
    ],
  ]) {
    await check(
      `${what} is refused with "${sentence}" and keeps its visual`,
      async () => {
        const r = await run(session, RENDER, [
          `scene_${sceneIndex + 1}`,
          shotId,
        ]);
        assert(r.error === `Error: ${sentence}`, JSON.stringify(r));
        const saved = await w.invoke(session, "project_load", {
          id: project.id,
        });
        const kept = saved.scenes[sceneIndex].shots[0].visual;
        assert(
          ["kind", "source", "path"].every((key) => kept?.[key] === old[key]),
          JSON.stringify(saved.scenes[sceneIndex].shots[0]),
        );
      },
    );
  }

  // The middle of the shot: the chart has built and the push-in is under way; the map's places are
  // coming in while the camera settles on them. The chart is drawn for the export; the map takes
  // the clip the runner drew (its words are the same, so it is current). The same map in the relief
  // theme, its pictures decoded on workers, is drawn for the export too.
  for (const [name, sceneIndex, shotMs, visual, mapTheme] of [
    ["chart", 0, SHOT_MS, undefined],
    ["map", 3, MAP_SHOT_MS, () => drawnVisual[MAP_CASE.shotId]],
    ["relief-map", 3, MAP_SHOT_MS, undefined, "relief"],
  ]) {
    await check(
      `an exported ${name} shot shows its drawn clip (PSNR at least 35 dB in the middle of the shot)`,
      async () => {
        const exportProject = {
          ...project,
          id: `export-drawn-${name}`,
          scenes: [
            {
              ...project.scenes[sceneIndex],
              index: 0,
              shots: project.scenes[sceneIndex].shots.map((shot) => ({
                ...shot,
                ...(visual ? { visual: visual() } : {}),
                ...(mapTheme ? { map: { ...shot.map, theme: mapTheme } } : {}),
              })),
            },
          ],
        };
        await w.saveProject(session, exportProject);
        session = await w.openStage(
          session,
          exportProject.id,
          "timeline",
        );
        // The shot has a visual once the runner has drawn it.
        const exported = await w.exportMp4(session, name, {
          enableMs: 300000,
        });
        const saved = await w.invoke(session, "project_load", {
          id: exportProject.id,
        });
        w.exportShowsClip({
          clip: saved.scenes[0].shots[0].visual?.path,
          exported,
          index: Math.round((shotMs / 2000) * FPS),
          name,
        });
      },
    );
  }
} catch (e) {
  w.fail("the graphics run", e);
}
await w.finish();
