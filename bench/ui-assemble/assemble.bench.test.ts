// Times (in processor time) the render request assembly of a two-hour project on one core: the whole video
// (target 150 ms) and a one-scene preview from the middle (target 20 ms). Prints one line per measurement and
// fails when a median is over its target.
import { it } from "vitest";
import { time, quick } from "../cpuTime";
import {
    assembleRequest,
    assembleSources,
    type AssembleOptions,
    type SoundCue,
} from "../../ui/src/render/assemble";
import type { Clip, Project } from "../../ui/src/project/document";
import { longProject, vocabWords } from "../longProject";

/** 720 scenes of 10 s with 25 timed words each; 2,200 shots in all; 150 layer clips and 1,400 cues. */
function twoHourProject(): { project: Project; cues: SoundCue[] } {
    const p = longProject({
        scenes: 720,
        sceneMs: 10_000,
        said: (i) => vocabWords(i, 25, false),
        shots: (i) =>
            Array.from({ length: i < 40 ? 4 : 3 }, (_, k) => ({
                id: `shot_${i}_${k}`,
                footage: k === 2 && i % 7 === 0 ? "motion-graphic" : "ai-image",
                visualPrompt: "",
                weight: 1,
                graphicText: "A card",
                transition: k === 0 && i % 3 === 0 ? "dissolve" : undefined,
                visual: { kind: "image", source: "ai", path: `/p/${i}_${k}.png` },
                animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.15, startX: 0.45, endX: 0.55 } },
            })),
    });
    p.cutPunch = 0.5;
    const shotCount = p.scenes.reduce((n, s) => n + (s.shots?.length ?? 0), 0);
    const clip = (i: number, kind: Clip["kind"]): Clip => ({
        id: `clip_${i}`,
        kind,
        label: kind,
        path: kind === "text" ? undefined : `/l/${i}`,
        text: kind === "text" ? "Layer" : undefined,
        startMs: i * 48_000,
        durationMs: 6000,
        sourceInMs: 0,
        sourceMs: 5000,
        volume: 1,
        fadeMs: 300,
        x: 0.5,
        y: 0.5,
        scale: 0.4,
        opacity: 1,
    });
    p.tracks = [
        { id: "t1", kind: "overlay", name: "o", muted: false, locked: false, clips: Array.from({ length: 100 }, (_, i) => clip(i, i % 2 ? "image" : "text")) },
        { id: "t2", kind: "audio", name: "a", muted: false, locked: false, clips: Array.from({ length: 50 }, (_, i) => clip(100 + i, "audio")) },
    ];
    const cues: SoundCue[] = Array.from({ length: 1400 }, (_, i) => {
        const at = Math.floor((i * 7_200_000) / 1400);
        return { file: "whoosh.wav", kind: "cut", startMs: at - 200, cutMs: at, playMs: 900, sourceInMs: 0, fadeOutMs: 200, gain: 1 };
    });
    if (shotCount < 2200) throw new Error(`only ${shotCount} shots`);
    return { project: p, cues };
}

it("assembles a two-hour project within its targets", () => {
    const { project, cues } = twoHourProject();
    const size = { width: 1920, height: 1080, sources: { cues } };
    // The sources are made from the project each time a request is, as the export and the preview make them.
    const sized = (o: AssembleOptions) => ({ ...o, sources: { ...assembleSources(project, o.sceneIndices), cues } });
    const whole = time(() => assembleRequest(project, sized(size)));
    const preview = time(
        () => assembleRequest(project, sized({ ...size, width: 960, height: 540, sceneIndices: [360] })),
        21,
    );
    const req = assembleRequest(project, size);
    console.log(`# ${req.scenes.length} render scenes, ${req.narrationClips.length} voice clips, ${req.sfx?.cues.length ?? 0} cues`);
    console.log(`whole video: ${whole.toFixed(1)} ms (target 150 ms)`);
    console.log(`one-scene preview: ${preview.toFixed(1)} ms (target 20 ms)`);
    if (!quick && (whole > 150 || preview > 20)) throw new Error("over target");
});
