// The director as the application wires it: the automatic run of `wiring/director` over the open store, with the
// finishing passes the application installs, and the native side answering through a fake page.

import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot } from "../project/document";
import type { Mark } from "../draw/marks/markKinds";
import type { SceneHost } from "../plan/hostPlan";
import { appStore } from "../store/instance";
import { finishingPasses } from "../plan/director/run/finishing";
import { windowCheckDeps } from "./checkWiring";
import { director } from "./director";
import { drawTheMarks } from "./visualsTools";
import { closePage, fakePage, type Args } from "./page.fixture";

const clock = { now: () => 1700000000000, random: () => 0.42 };

const NARRATIONS = [
    "The harbour was quiet in the spring of 1912. Ships waited at the docks for the morning tide.",
    "Years later, the same harbour was full of noise. Cranes lifted crates onto the waiting ships.",
    "Meanwhile, far inland, the farmers watched the sky. The rain did not come that summer.",
    "Back in the city, the traders counted their losses. Nobody knew what the next year would bring.",
];
const WORD_MS = 350;

/** A voiced scene: its take, word timings and, when asked, two shots with pictures. */
function voicedScene(narration: string, i: number, pictures: boolean): Scene {
    const words = narration.split(/\s+/);
    const id = `s${i + 1}`;
    const half = Math.floor(words.length / 2);
    const shot = (k: number, from: number): Shot => ({
        id: `${id}_${k}`,
        footage: "ai-image",
        visualPrompt: `picture ${k} of scene ${i + 1}`,
        weight: 1,
        fromWord: from,
        visual: { kind: "image", source: "ai", path: `/v/${id}_${k}.png` },
    });
    return {
        id,
        index: i,
        narration,
        visualPrompt: "",
        audio: { path: `/a/${id}.mp3`, durationMs: words.length * WORD_MS + 300 },
        words: words.map((word, k) => ({ word, startMs: k * WORD_MS, endMs: k * WORD_MS + 300 })),
        ...(pictures ? { shots: [shot(0, 0), shot(1, half)] } : {}),
    };
}

function project(pictures: boolean, extra: Partial<Project> = {}): Project {
    const p = newProject(clock);
    p.id = "proj_run";
    p.sourceMode = "ai-director";
    p.director.storyContinuity = false;
    // Words and marks are drawn on canvases this page does not have.
    p.marks = "off";
    p.scenes = NARRATIONS.map((n, i) => voicedScene(n, i, pictures));
    return { ...p, ...extra };
}

/** The director's answer: two picture shots per asked scene. */
const directed = ({ req }: Args) => ({
    scenes: ((req as { scenes: unknown[] }).scenes ?? []).map((_, k) => ({
        shots: [
            { footage: "ai-image", visualPrompt: `a harbour view ${k}`, weight: 1, fromWord: 0 },
            { footage: "ai-image", visualPrompt: `a crane lifting crates ${k}`, weight: 1, fromWord: 8 },
        ],
    })),
    stats: {},
});

const picture = ({ req }: Args) => ({ kind: "image", source: "ai", path: `/v/${(req as Args).sceneId}.png` });

/** Opens the project; answers the run's progress texts as they are shown. */
function open(p: Project): string[] {
    appStore.setState({ project: p, autoRun: { ...appStore.getState().autoRun, phase: "idle" } });
    const shown: string[] = [];
    const stop = appStore.subscribe((s) => {
        const text = s.autoRun.activity;
        if (text && shown[shown.length - 1] !== text) shown.push(text);
    });
    stops.push(stop);
    return shown;
}
const stops: (() => void)[] = [];

afterEach(() => {
    stops.splice(0).forEach((stop) => stop());
    appStore.setState({ project: undefined });
    closePage();
});

const editorCuts = (p: Project) =>
    p.scenes.flatMap((s) => (s.shots ?? []).filter((x) => x.transitionBy === "editor" || x.cutShift));

describe("the automatic run as the application runs it", () => {
    it.each([
        ["Auto-fill on a planned project", true, { writePrompts: false, voice: false }],
        ["auto mode planning every scene", false, { voice: false }],
    ] as const)("%s ends with the editor's cuts stored", async (_, pictures, options) => {
        const page = fakePage({
            llm_direct_scenes: directed,
            image_generate: picture,
            vision_find_things: () => ({ items: [] }),
        });
        open(project(pictures));
        await director.startAutoRun(options);
        const p = appStore.getState().project!;
        expect(appStore.getState().autoRun).toMatchObject({ phase: "done", failures: [] });
        expect(editorCuts(p).length).toBeGreaterThan(0);
        expect(p.editFamily).toBeTruthy();
        expect(page.calls.length).toBeGreaterThan(0);
    });

    it("with editing off, the run leaves the cuts plain", async () => {
        fakePage({ vision_find_things: () => ({ items: [] }) });
        open(project(true, { editing: "off" }));
        await director.startAutoRun({ writePrompts: false, voice: false });
        expect(editorCuts(appStore.getState().project!)).toEqual([]);
    });

    it("with another language, the captions are converted once the pictures are in", async () => {
        const page = fakePage({
            vision_find_things: () => ({ items: [] }),
            llm_screen_text: ({ req }: Args) => (req as { items: string[] }).items.map((t) => `FR ${t}`),
        });
        const shown = open(project(true, { screenText: { mode: "translate", target: "French" } }));
        await director.startAutoRun({ writePrompts: false, voice: false });
        expect(shown).toContain("putting the captions in the chosen language: 1 of 1…");
        expect(shown.indexOf("putting the captions in the chosen language: 1 of 1…")).toBeLessThan(
            shown.indexOf("drawing the text cards to the voiced timings…"),
        );
        const kinds = page.reqs("llm_screen_text").map((r) => r.kind);
        expect(kinds).toContain("captions");
        const captions = appStore.getState().project!.screenText?.captions ?? {};
        expect(Object.keys(captions).sort()).toEqual(["s1", "s2", "s3", "s4"]);
    });
});

const ids = (p: Project) => p.scenes.map((s) => s.id);
const hostOf = (p: Project) => p.scenes.map((s) => s.host as SceneHost | undefined);

describe("applying a plan as the application applies it", () => {
    it.each([
        [
            "a host at a fixed place on every scene is on in every scene",
            { characterId: "anchor", place: "left", appears: "always" },
            {},
            [true, true, true, true],
        ],
        [
            "the Director decides: the first and last scenes and those it asks for",
            { characterId: "anchor", place: "right" },
            { s3: { on: true } },
            [true, false, true, true],
        ],
    ] as const)("%s", async (_, host, proposals, on) => {
        fakePage({
            llm_direct_scenes: (args: Args) => {
                const answer = directed(args);
                answer.scenes.forEach((s, k) => {
                    const proposal = (proposals as Record<string, unknown>)[`s${k + 1}`];
                    if (proposal) Object.assign(s, { host: proposal });
                });
                return answer;
            },
        });
        const p = project(false, { host: { ...host } as Project["host"] });
        open(p);
        await director.planScenes(ids(p));
        const hosts = hostOf(appStore.getState().project!);
        expect(hosts.map((h) => h?.on)).toEqual(on);
        expect(hosts.every((h) => h?.by === "director" && h.place === undefined && h.beats!.length > 0)).toBe(true);
        expect(hosts[0]!.beats![0]!.pose).toBe("wave");
    });

    it("never changes a host the user set, whatever the Director proposes", async () => {
        fakePage({
            llm_direct_scenes: (args: Args) => {
                const answer = directed(args);
                answer.scenes.forEach((s) => Object.assign(s, { host: { on: true, place: "center" } }));
                return answer;
            },
        });
        const p = project(false, { host: { characterId: "anchor", place: "left", placeBy: "director" } });
        const mine = { on: false, place: "right", by: "user" };
        p.scenes[1]!.host = { ...mine };
        open(p);
        await director.planScenes(ids(p));
        const hosts = hostOf(appStore.getState().project!);
        expect(hosts[1]).toEqual(mine);
        expect(hosts[2]).toMatchObject({ on: true, place: "center", by: "director" });
    });

    it("appends the bible's new cast members and fills empty descriptions, keeping a photo added meanwhile", async () => {
        const bible = {
            logline: "A harbour through the years",
            locations: [{ id: "L1", name: "Harbour", desc: "stone quay" }],
            sequences: [{ from: 1, to: 4, beat: "setup" }],
            characters: [
                { id: "C1", name: "Ada Brook", desc: "harbour master, grey coat" },
                { id: "C2", name: "Tom Reed", desc: "young docker, red cap" },
            ],
        };
        fakePage({
            llm_story_bible: () => ({ bible }),
            llm_direct_scenes: (args: Args) => {
                // the user adds a photo of Ada while the director answers
                const cast = appStore.getState().project!.cast!;
                appStore.getState().patchProject({ cast: cast.map((c) => ({ ...c, images: ["/refs/ada.png"] })) });
                return directed(args);
            },
        });
        const p = project(false, { consistency: true });
        p.director.storyContinuity = true;
        p.cast = [{ id: "c_ada", name: "Ada Brook", description: "", images: [] }];
        open(p);
        await director.planScenes(ids(p));
        expect(appStore.getState().project!.cast).toEqual([
            {
                id: "c_ada",
                name: "Ada Brook",
                description: "harbour master, grey coat",
                images: ["/refs/ada.png"],
                bibleId: "C1",
            },
            {
                id: "cast_bible_c2",
                name: "Tom Reed",
                description: "young docker, red cap",
                images: [],
                bibleId: "C2",
            },
        ]);
    });

    it("titles a countdown's entries on their pictures before any entry is given a rank card", async () => {
        fakePage({ llm_direct_scenes: directed });
        const p = project(false);
        [
            "Here are the top 3 ships that vanished at sea, and what became of them.",
            "Number 3: The Ghost Ship. It drifted for months with its table still laid for dinner.",
            "Number 2: The Iron Duke. Its crew was never found, though the boats were all aboard.",
            "Number 1: The Silent Queen. She sailed into a bank of fog and was never seen again.",
        ].forEach((n, i) => {
            p.scenes[i] = voicedScene(n, i, false);
        });
        p.director.chapterTitles = true;
        open(p);
        await director.planScenes(ids(p));
        const shots = appStore.getState().project!.scenes.map((s) => s.shots!);
        const marks = shots.map((list) => list.map((s) => (s.photoTreatment as { mark?: string } | undefined)?.mark));
        expect(marks.slice(1).map((m) => m.includes("rank"))).toEqual([true, true, true]);
        expect(shots.flat().filter((s) => s.graphicTemplate === "rank")).toEqual([]);
    });
});

describe("the plan's finer rules as the application applies them", () => {
    it("starts a chart where its data is said, at the start of that sentence", async () => {
        const narration =
            "The harbour was quiet that spring. Then the catch fell to 40 tonnes in May and 25 tonnes in June.";
        fakePage({
            llm_direct_scenes: () => ({
                scenes: [
                    {
                        shots: [
                            { footage: "ai-image", visualPrompt: "a quiet harbour", weight: 1, fromWord: 0 },
                            {
                                footage: "chart",
                                visualPrompt: "The catch by month",
                                weight: 1,
                                fromWord: 2,
                                chart: {
                                    kind: "bar",
                                    title: "The catch",
                                    unit: "tonnes",
                                    points: [
                                        { label: "May", value: 40 },
                                        { label: "June", value: 25 },
                                    ],
                                },
                            },
                        ],
                    },
                ],
                stats: {},
            }),
        });
        const p = project(false);
        p.director.palette = ["ai-image", "chart"];
        p.scenes = [voicedScene(narration, 0, false)];
        open(p);
        await director.planScenes(ids(p));
        const shots = appStore.getState().project!.scenes[0]!.shots!;
        const chart = shots.find((s) => s.footage === "chart");
        expect(chart?.fromWord).toBe(narration.split(" ").indexOf("Then"));
    });

    it("points out a run of graphic scenes when treatments are placed", async () => {
        fakePage({
            llm_direct_scenes: ({ req }: Args) => ({
                scenes: ((req as { scenes: { narration: string }[] }).scenes ?? []).map((s, k) => ({
                    shots: [
                        {
                            footage: k < 3 ? "motion-graphic" : "ai-image",
                            visualPrompt: s.narration.split(" ").slice(0, 4).join(" "),
                            weight: 1,
                            fromWord: 0,
                            template: "statement",
                        },
                    ],
                })),
                stats: {},
            }),
        });
        const p = project(false);
        p.director.palette = ["ai-image", "motion-graphic"];
        p.director.photoTreatments = true;
        open(p);
        const notes = await director.planScenes(ids(p));
        expect(notes).toContain(
            "Balance: scenes 1–3 are graphics one after another — a picture between them may read better.",
        );
    });

    it("voices two scenes at a time", async () => {
        let running = 0;
        let most = 0;
        fakePage({
            tts_synthesize: async ({ req }: Args) => {
                most = Math.max(most, ++running);
                await new Promise((r) => setTimeout(r, 5));
                running--;
                return { path: `/a/${(req as Args).sceneId}.mp3`, durationMs: 4000 };
            },
            whisper_align: () => ({ words: [{ word: "The", startMs: 0, endMs: 200 }] }),
        });
        const p = project(true);
        p.scenes = p.scenes.map(({ audio: _a, words: _w, ...s }) => s);
        open(p);
        await director.startAutoRun({ visual: false });
        expect(most).toBe(2);
        expect(appStore.getState().project!.scenes.every((s) => s.audio && s.words?.length === 1)).toBe(true);
    });
});

describe("words and marks of the open project", () => {
    // The run's marks pass, "Draw the marks" and the YouTube check's fix all place the marks the same way: here a
    // key word on the first shot, and no sentence cut at an abbreviation's full stop.
    const keyWords = () =>
        (appStore.getState().project!.scenes[0]!.shots ?? []).flatMap((s) =>
            ((s.marks ?? []) as Mark[]).flatMap((m) => (m.lines ?? [{ text: m.text }]).map((l) => l.text)),
        );
    const withMarks = () => {
        const p = project(true, { marks: "normal" });
        p.scenes = [
            voicedScene("Flight No. 370 vanished. Then Dr. Watson arrived. Nobody knew. Nobody asked.", 0, true),
        ];
        return p;
    };
    it.each([
        [
            "the automatic run's pass",
            () =>
                finishingPasses()
                    .find((p) => p.id === "marks")!
                    .run({
                        project: () => appStore.getState().project,
                        live: () => true,
                        progress() {},
                        redraw: async () => {},
                    }),
        ],
        ["Draw the marks", () => drawTheMarks(() => {})],
        ["the YouTube check's fix", () => windowCheckDeps().fix.placeMarks()],
    ])("%s", async (_, place) => {
        fakePage({ vision_find_things: () => ({ items: [] }) });
        open(withMarks());
        await place();
        expect(keyWords()).toEqual(["vanished"]);
    });
});
