// The director's whole-video steps over a two-hour script (900 scenes, 3,600 shots): turning planned shots into the
// project's shots, finding repeated pictures (indexed by location) and breaking up stick-figure runs.
// Target: all of them together under 1.5 s on one core.
// Run: bench/director/run.sh (BENCH_QUICK=1, as its --quick sets, runs it once).

import { bench, describe } from "vitest";
import { benchOptions } from "../benchOptions";
import { newProject, type Scene } from "../../ui/src/project/document";
import { shotsFromPlan, type PlannedShot } from "../../ui/src/plan/director/shotsFromPlan";
import { findRepeats, varyFigureRuns } from "../../ui/src/plan/director/wholeVideo";
import { mulberry32 } from "../../ui/src/draw/math/random";

const random = mulberry32(11);
let counter = 0;
const clock = { now: () => 1700000000000 + counter++, random };
const WORDS = "the old fleet left harbour at dawn while storm clouds gathered over the grey sea and sailors pulled ropes".split(" ");
const SUBJECTS = ["ship", "harbour", "storm", "sailor", "lighthouse", "village", "market", "quay", "sail", "rope"];

const project = newProject(clock);
project.sourceMode = "ai-director";
project.director.palette = ["ai-image", "stock-image", "stock-video", "figures"];
const scenes: Scene[] = Array.from({ length: 900 }, (_, i) => ({
    id: `s${i}`,
    index: i,
    narration: Array.from({ length: 20 }, (_, k) => WORDS[(i + k) % WORDS.length]).join(" ") + ".",
    visualPrompt: "",
    audio: { path: "a.mp3", durationMs: 8000 },
}));
const plans: PlannedShot[][] = scenes.map((_, i) =>
    [0, 5, 10, 15].map((fromWord, k) => ({
        footage: k === 3 && i % 7 === 0 ? "figures" : "ai-image",
        visualPrompt: `a ${SUBJECTS[(i + k) % 10]} and a ${SUBJECTS[(i * 3 + k) % 10]} at dusk, wide view`,
        weight: 1,
        fromWord,
        loc: `L${(i % 12) + 1}`,
    })),
);

describe("director steps over a two-hour script", () => {
    bench("convert, find repeats and break up figure runs", () => {
        const planned = scenes.map((scene, i) => ({
            ...scene,
            shots: shotsFromPlan(plans[i]!, scene, project, 4, undefined, { clock }),
        }));
        findRepeats(planned, planned);
        varyFigureRuns(planned, project.director.palette, random);
    }, benchOptions);
});
