// Narration readers, story marks, picture treatments and the host plan over a two-hour script (18,000 words,
// 900 scenes, 3,600 shots), and each reader over a 200 KB paragraph without sentence marks.
// Targets: the whole pass under 300 ms, each reader over the paragraph under 100 ms, on one core.
// Run: bench/readers/run.sh (BENCH_QUICK=1, as its --quick sets, runs each once).

import { bench, describe } from "vitest";
import { benchOptions as options } from "../benchOptions";
import { newProject, type Project, type Scene, type Shot } from "../../ui/src/project/document";
import { numbersInText } from "../../ui/src/project/numbers";
import { peopleWithRoles } from "../../ui/src/readers/people";
import { mysteryReveal } from "../../ui/src/readers/reveal";
import { datesInText, timelineHints } from "../../ui/src/readers/dates";
import { guessTemplate } from "../../ui/src/script/template";
import { formatBrief, listEntries, type NumberedList } from "../../ui/src/readers/formatBrief";
import { hostSentences, planHost } from "../../ui/src/plan/hostPlan";
import { autoTreatments } from "../../ui/src/plan/treatments";
import { balanceTreatments, placeStoryMarks, storyMarkSettings } from "../../ui/src/plan/storyMarks";

// A seeded generator so every run reads the same script.
function mulberry32(seed: number) {
    let a = seed;
    return () => {
        a |= 0;
        a = (a + 0x6d2b79f5) | 0;
        let t = Math.imul(a ^ (a >>> 15), 1 | a);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

const random = mulberry32(7);
const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]!;
const SENTENCES = [
    "In March 1945 the city lost 40 percent of its homes.",
    "Mara Lind, the chief engineer at the plant, warned them twice.",
    "Two years later, the company collapsed and nobody knew why.",
    "President Harlan signed the order on July 4, 1776 at dawn.",
    "What if the police had found the evidence sooner?",
    "The biggest storm ever recorded hit the coast that night.",
    "It cost 1,200 dollars, a billion in today's money.",
    "Photographers filmed the crowd as the camera rolled on.",
];

function script(): Scene[] {
    const scenes: Scene[] = [];
    for (let i = 0; i < 900; i++) {
        const words: string[] = [];
        while (words.length < 20) words.push(...pick(SENTENCES).split(" "));
        const narration = words.slice(0, 20).join(" ");
        const shots: Shot[] = [0, 5, 10, 15].map((fromWord, k) => ({
            id: `sh${i}-${k}`,
            footage: k === 3 && i % 7 === 0 ? "chart" : "ai-image",
            visualPrompt: pick(["Harlan at a desk", "Lind in a hard hat", "a storm over the coast", "an empty street"]),
            weight: 1,
            fromWord,
        }));
        scenes.push({ id: `s${i}`, index: i, narration, visualPrompt: "", durationMs: 8000, shots });
    }
    return scenes;
}

const base = newProject({ now: () => 1, random: () => 0.5 });
const project: Project = {
    ...base,
    sourceMode: "ai-director",
    template: "history",
    host: { characterId: "h", place: "right" },
    scenes: script(),
    director: {
        ...base.director, openingHook: true, photoTreatments: true, pictureHeadings: true, chapterTitles: true, timeJumps: true,
        reHooks: true, reHookEverySec: 75, nameTags: true,
    },
};
const whole = project.scenes.map((s) => s.narration).join("\n\n");
const ids = project.scenes.map((s) => s.id);
const list: NumberedList = {
    order: "down", count: 10, promise: "The top ten storms.",
    entries: Array.from({ length: 10 }, (_, i) => ({ rank: 10 - i, title: "", header: "The biggest storm", sentence: "The biggest storm ever recorded" })),
};
const bible = { chapters: Array.from({ length: 30 }, (_, i) => ({ from: 1 + i * 30, title: "The biggest storm" })), hooks: [] };

// 200 KB of words without a sentence mark.
const paragraph = (() => {
    const words: string[] = [];
    let n = 0;
    while (n < 200_000) {
        const w = pick(SENTENCES.join(" ").replace(/[.?!]/g, "").split(" "));
        words.push(w);
        n += w.length + 1;
    }
    return words.join(" ");
})();

function wholePass(project: Project): void {
    numbersInText(whole);
    peopleWithRoles(whole);
    mysteryReveal(project.scenes);
    datesInText(whole);
    timelineHints(project.scenes);
    guessTemplate(whole, null);
    listEntries(list, project.scenes);
    formatBrief({ template: "history", scenes: project.scenes, from: 0, count: 40, readList: () => null, guessTemplate: () => undefined });
    const treated = { ...project, scenes: autoTreatments(project, ids) };
    const marked = placeStoryMarks(treated, bible, ids, storyMarkSettings(project), true, () => null);
    balanceTreatments({ ...treated, scenes: marked.scenes }, ids);
    planHost(project, ids, {});
}

describe("two-hour script", () => {
    bench("readers, marks, treatments and host plan", () => wholePass(project), options);
    // New scene and shot objects each time: no shot timing is reused from an earlier pass.
    bench("the same on freshly copied scenes", () =>
        wholePass({ ...project, scenes: project.scenes.map((s) => ({ ...s, shots: s.shots!.map((x) => ({ ...x })) })) }),
        options,
    );
});

describe("200 KB paragraph without sentence marks", () => {
    const one = [{ narration: paragraph }, { narration: paragraph }];
    bench("numbersInText", () => void numbersInText(paragraph), options);
    bench("peopleWithRoles", () => void peopleWithRoles(paragraph), options);
    bench("mysteryReveal", () => void mysteryReveal(one), options);
    bench("datesInText", () => void datesInText(paragraph), options);
    bench("guessTemplate", () => void guessTemplate(paragraph, null), options);
    bench("hostSentences", () => void hostSentences({ narration: paragraph }), options);
});
