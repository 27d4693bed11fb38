import { describe, expect, it } from "vitest";
import type { Project, Scene, Shot } from "../../project/document";
import { cameraFor } from "../../project/camera";
import { picture, pictureScene, projectOf } from "../../plan/aim/aim.fixture";
import { withRecordWrite } from "../testing/drawnRecords";
import { assembleRequest, assembleSources } from "../../render/assemble";
import { clipKind, drawnSources, listDrawnClipJobs } from "../clips/clipKinds";
import { drawTime, type Mark } from "./markKinds";
import { markInputs, markKey, markOverlays, markTimes, shotCamera, shotSpanOf } from "./markInputs";
import { counterAt, counterText, markBounds, unitOf } from "./markLayout";
import { markProblems } from "./markProblems";

const SHIP = { label: "ship", box: [0.6, 0.4, 0.8, 0.6] as [number, number, number, number] };
const WORDS = "the@0 old@400 ship@1000 sailed@1600 past@2200 the@2600 harbour@3000 at@3600 dawn@4000";

function sceneWith(marks: Mark[], extra: Partial<Scene> = {}, ms = 6000): Scene {
    return pictureScene(WORDS, ms, picture("a.png", [SHIP]), {
        marks,
        animation: { kenBurns: { enabled: true, startZoom: 1.05, endZoom: 1.05 } },
        ...extra,
    });
}

function spanOf(p: Project) {
    const scene = p.scenes[0]!;
    return shotSpanOf(p, scene, { ...scene, id: `${scene.id}__solo`, footage: "ai-image", weight: 1 } as never)!;
}

const keyed = (keys: { ms: number; zoom: number }[]) => ({
    enabled: true,
    startZoom: 1,
    endZoom: 1,
    keys: keys.map((k) => ({ ...k, x: 0.5, y: 0.5 })),
});

describe("when a mark shows", () => {
    it.each<
        [string, Mark, object | undefined, number, { startMs: number; untilMs: number; clipMs: number } | undefined]
    >([
        [
            "a circle on a still camera shows from its word to the shot's end",
            { id: "m1", kind: "circle", word: 2, thing: "ship" },
            undefined,
            6000,
            { startMs: 1000, untilMs: 6000, clipMs: 600 },
        ],
        [
            "a circle waits for the camera to hold (+ 60 ms)",
            { id: "m1", kind: "circle", word: 3, thing: "ship" },
            keyed([
                { ms: 0, zoom: 1 },
                { ms: 3000, zoom: 1.3 },
            ]),
            6000,
            { startMs: 3060, untilMs: 6000, clipMs: 600 },
        ],
        [
            "a hold more than 1500 ms after the word gives no mark",
            { id: "m1", kind: "circle", word: 2, thing: "ship" },
            keyed([
                { ms: 0, zoom: 1 },
                { ms: 3000, zoom: 1.3 },
            ]),
            6000,
            undefined,
        ],
        [
            "a counter shows 2800 ms",
            { id: "m1", kind: "counter", word: 1, text: "1,500" },
            undefined,
            6000,
            { startMs: 400, untilMs: 3200, clipMs: 1000 },
        ],
        [
            "a short key word shows 1700 ms",
            { id: "m1", kind: "word", word: 1, text: "old ship" },
            undefined,
            6000,
            { startMs: 400, untilMs: 2100, clipMs: 400 },
        ],
        [
            "a key word shows max(1700, 700 + 320 × words)",
            { id: "m1", kind: "word", word: 1, text: "old ship sailed past" },
            undefined,
            6000,
            { startMs: 400, untilMs: 2380, clipMs: 400 },
        ],
        [
            "a key word of lines shows to its last line + 1500",
            {
                id: "m1",
                kind: "word",
                lines: [
                    { text: "old", word: 1 },
                    { text: "ship", word: 2 },
                ],
            },
            undefined,
            6000,
            { startMs: 400, untilMs: 2500, clipMs: 1000 },
        ],
        [
            "icons show their draw time + 1700",
            { id: "m1", kind: "icons", word: 0, count: 12, text: "12 ships" },
            undefined,
            6000,
            { startMs: 0, untilMs: 3050, clipMs: 1350 },
        ],
        [
            "a callout cut short by the shot's end is not shown",
            { id: "m1", kind: "callout", word: 3, thing: "ship", text: "Ship" },
            undefined,
            4000,
            undefined,
        ],
        [
            "a moving figure's clip lasts its shown time, at most 9000 ms",
            { id: "m1", kind: "figure", word: 0, thing: "ship", action: "walk" },
            undefined,
            12000,
            { startMs: 0, untilMs: 12000, clipMs: 9000 },
        ],
        [
            "a word outside the shot gives no mark",
            { id: "m1", kind: "word", word: 40, text: "old" },
            undefined,
            6000,
            undefined,
        ],
    ])("%s", (_, mark, move, ms, want) => {
        const p = projectOf([sceneWith([mark], move ? { animation: { kenBurns: move as never } } : {}, ms)]);
        const span = spanOf(p);
        expect(markTimes(mark, span, shotCamera(span))).toEqual(want);
    });

    it("times an icon row of 12 at 1350 ms and a walking figure at 1700 ms", () => {
        expect(drawTime({ kind: "icons", count: 12 })).toBe(1350);
        expect(drawTime({ kind: "icons", count: 40 })).toBe(300 + (800 / 19) * 19 + 250);
        expect(drawTime({ kind: "figure", action: "walk" })).toBe(1700);
        expect(drawTime({ kind: "figure" })).toBe(900);
    });
});

describe("mark clips", () => {
    const marks: Mark[] = [
        { id: "m1", kind: "circle", word: 2, thing: "ship" },
        { id: "m2", kind: "word", word: 1, text: "old ship" },
        { id: "m3", kind: "counter", word: 1, text: "1,500", at: [0.99, 0.02] },
        { id: "m4", kind: "stamp", word: 0, text: "1969", at: [0.02, 0.98] },
        { id: "m5", kind: "arrow", word: 2, thing: "ship" },
        { id: "m6", kind: "callout", word: 2, thing: "ship", text: "The Endeavour", sub: "old ship" },
        { id: "m7", kind: "icons", word: 0, count: 14, text: "14 ships" },
        { id: "m8", kind: "route", word: 2, thing: "ship", object: "car" },
        { id: "m9", kind: "figure", word: 0, thing: "ship", action: "run" },
    ];

    it.each(marks)("gives $kind an even clip rectangle inside the frame", (mark) => {
        const p = projectOf([sceneWith([mark], {}, 12000)]);
        const made = markInputs(p, spanOf(p), mark)!;
        const { rect, w, h } = made.inputs;
        expect(rect.w % 2).toBe(0);
        expect(rect.h % 2).toBe(0);
        expect(rect.x).toBeGreaterThanOrEqual(0);
        expect(rect.y).toBeGreaterThanOrEqual(0);
        expect(rect.x + rect.w).toBeLessThanOrEqual(w);
        expect(rect.y + rect.h).toBeLessThanOrEqual(h);
        const b = markBounds(made.inputs);
        expect(rect.x).toBeLessThanOrEqual(Math.max(0, b[0]));
        expect(rect.x + rect.w).toBeGreaterThanOrEqual(Math.min(w, b[2]));
        if (mark.at) {
            // a free-standing mark is moved in to keep 30 u from the edges
            const u = unitOf(made.inputs);
            expect(b[0]).toBeGreaterThanOrEqual(30 * u - 0.01);
            expect(b[3]).toBeLessThanOrEqual(h - 30 * u + 0.01);
        }
    });

    it("lists one job per mark, 13 frames for a key word, stored under {shotId}_mk{markId}", () => {
        const p = projectOf([sceneWith(marks.slice(0, 2))]);
        const jobs = listDrawnClipJobs(p).filter((j) => j.kind === "marks");
        const row = clipKind("marks")!;
        expect(jobs.map((j) => row.mediaId(j.scene, j.shot))).toEqual([
            `${p.scenes[0]!.id}__solo_mkm1`,
            `${p.scenes[0]!.id}__solo_mkm2`,
        ]);
        const word = row.inputs(p, jobs[1]!) as { clipMs: number };
        expect(Math.ceil((word.clipMs / 1000) * 30) + 1).toBe(13);
        expect(row.format(row.inputs(p, jobs[1]!), null)).toMatchObject({ alpha: true });
    });

    it("writes each clip onto its own mark, so two marks drawn from one listing keep both clips", () => {
        const p = projectOf([sceneWith(marks.slice(0, 2))]);
        const row = clipKind("marks")!;
        const jobs = listDrawnClipJobs(p).filter((j) => j.kind === "marks");
        let out = p;
        jobs.forEach((job, k) => {
            const key = row.key(row.inputs(p, job));
            out = withRecordWrite(out, row.write(job.scene, job.shot, { path: `/c/${k}.webm`, key }));
        });
        expect((out.scenes[0]!.marks as Mark[]).map((m) => m.clip?.path)).toEqual(["/c/0.webm", "/c/1.webm"]);
        expect(
            listDrawnClipJobs(out)
                .filter((j) => j.kind === "marks")
                .every((j) => j.drawn),
        ).toBe(true);
        // the render reads the current clips as overlays of the shot, in fractions of the frame
        const shot = { ...out.scenes[0]!, id: `${out.scenes[0]!.id}__solo`, footage: "ai-image" } as unknown as Shot;
        const layers = drawnSources(out).marks!(shot);
        expect(layers).toHaveLength(2);
        expect(layers[1]).toMatchObject({ path: "/c/1.webm", startMs: 400, untilMs: 2100 });
        expect(layers[1]!.x).toBeGreaterThan(0);
        expect(layers[1]!.w).toBeLessThan(1);
        // the render request lays them over the picture's scene, with the fields the native reader takes
        const req = assembleRequest(out, { width: 1920, height: 1080, sources: assembleSources(out) });
        expect(req.scenes[0]!.marks!.map((m) => Object.keys(m).sort())).toEqual([
            ["path", "startMs", "untilMs", "w", "x", "y"],
            ["path", "startMs", "untilMs", "w", "x", "y"],
        ]);
        // a mark whose inputs changed is no longer laid over the picture
        const edited = (m: Mark) => (m.text ? { ...m, text: "ship sailed" } : m);
        const moved = { ...out, scenes: [{ ...out.scenes[0]!, marks: (out.scenes[0]!.marks as Mark[]).map(edited) }] };
        const still = markOverlays(moved, moved.scenes[0]!, { ...moved.scenes[0]!, id: shot.id } as never);
        expect(still.map((o) => o.path)).toEqual(["/c/0.webm"]);
    });

    it("draws no marks when the setting is off unless the user set them", () => {
        const p = projectOf([sceneWith(marks.slice(1, 2))], { marks: "off" });
        expect(listDrawnClipJobs(p).filter((j) => j.kind === "marks")).toEqual([]);
        const own = projectOf([sceneWith(marks.slice(1, 2), { marksBy: "user" })], { marks: "off" });
        expect(listDrawnClipJobs(own).filter((j) => j.kind === "marks")).toHaveLength(1);
    });

    it("keys a clip by the JSON text of its inputs: a moved camera changes the thing's box", () => {
        const p = projectOf([
            sceneWith([marks[0]!], { animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } } }),
        ]);
        const a = markKey(markInputs(p, spanOf(p), marks[0]!)!.inputs);
        const zoomed = projectOf([
            sceneWith([marks[0]!], { animation: { kenBurns: { enabled: true, startZoom: 1.2, endZoom: 1.2 } } }),
        ]);
        const b = markInputs(zoomed, spanOf(zoomed), marks[0]!)!.inputs;
        expect(markKey(b)).not.toBe(a);
        expect(JSON.parse(a).box).toEqual([1152, 432, 1536, 648]);
        expect(cameraFor(undefined, [], 0, 1).at(0)).toEqual({ z: 1, px: 0.5, py: 0.5 });
    });
});

describe("a mark's words on screen", () => {
    const callout: Mark = { id: "m6", kind: "callout", word: 2, thing: "ship", text: "The Endeavour", sub: "old ship" };
    const lines: Mark = {
        id: "m10",
        kind: "word",
        word: 1,
        lines: [
            { text: "old", word: 1 },
            { text: "ship", word: 2 },
        ],
    };
    const strings = { "The Endeavour": "द एंडेवर", "old ship": "पुराना जहाज़", old: "पुराना", ship: "जहाज़" };
    const written = projectOf([sceneWith([callout, lines], {}, 12000)]);
    const shows = (madeFor: string): Project => ({
        ...written,
        screenText: { mode: "translate", target: "Hindi", madeFor, strings },
    });

    it.each([
        ["a callout's title and sub-line", callout, { text: "द एंडेवर", sub: "पुराना जहाज़" }],
        [
            "each line of a key word",
            lines,
            {
                lines: [
                    { text: "पुराना", atMs: 0 },
                    { text: "जहाज़", atMs: 600 },
                ],
            },
        ],
    ])("%s are drawn converted, at the times of the words as said", (_, mark, converted) => {
        const before = markInputs(written, spanOf(written), mark)!;
        const after = markInputs(shows("translate:Hindi"), spanOf(written), mark)!;
        expect(after.inputs).toMatchObject(converted);
        expect([after.startMs, after.untilMs, after.inputs.clipMs]).toEqual([
            before.startMs,
            before.untilMs,
            before.inputs.clipMs,
        ]);
        expect(markKey(after.inputs)).not.toBe(markKey(before.inputs));
        // Answers stored for another conversion are not shown.
        expect(markKey(markInputs(shows("translate:Urdu"), spanOf(written), mark)!.inputs)).toBe(
            markKey(before.inputs),
        );
    });
});

describe("counters", () => {
    it.each([
        ["1,500", 1, "1,500"],
        ["1,500", 0.5, "750"],
        ["1500", 1, "1500"],
        ["3.5", 1, "3.5"],
        ["3.5", 0.5, "1.8"],
        ["$2.5 million", 1, "$2.5 million"],
        ["40%", 0.5, "20%"],
        ["12,000,000 people", 1, "12,000,000 people"],
    ])("%s at %f reads %s", (text, share, want) => {
        expect(counterAt(counterText(text)!, share)).toBe(want);
    });
});

describe("checks of an edited mark", () => {
    const words = ["the", "old", "ship", "sailed", "past", "1,500", "rocks."];
    const visual = picture("a.png", [SHIP]);
    it.each<[string, Mark, string[]]>([
        ["a said key word", { id: "m", kind: "word", word: 1, text: "Old ship" }, []],
        [
            "an unsaid key word",
            { id: "m", kind: "word", word: 1, text: "new boat" },
            ["“new boat” is not said while this picture is on screen."],
        ],
        [
            "a thing not found",
            { id: "m", kind: "circle", word: 2, thing: "lighthouse" },
            ["The thing it marks is not found in this picture."],
        ],
        ["a stamp without words", { id: "m", kind: "stamp", word: 2, text: " " }, ["It has no words."]],
        [
            "a counter that is not a number",
            { id: "m", kind: "counter", word: 2, text: "ship" },
            ["“ship” is not a number to count up."],
        ],
        ["a counter that is said", { id: "m", kind: "counter", word: 5, text: "1,500" }, []],
        [
            "a route without a vehicle",
            { id: "m", kind: "route", word: 2, thing: "ship", object: "tree" },
            ["It has nothing to travel the route."],
        ],
        [
            "a route from a place not found",
            { id: "m", kind: "route", word: 2, thing: "ship", object: "car", from: "port" },
            ["The place it sets off from is not found in this picture."],
        ],
        [
            "an unsaid sub-text",
            { id: "m", kind: "callout", word: 2, thing: "ship", text: "ship", sub: "a steamer" },
            ["“a steamer” is not said while this picture is on screen."],
        ],
    ])("%s", (_, mark, want) => {
        expect(markProblems(mark, words, visual)).toEqual(want);
    });

    it("does not draw a key word whose text is not said", () => {
        const bad: Mark = { id: "m1", kind: "word", word: 1, text: "not in the line" };
        const p = projectOf([sceneWith([bad])]);
        expect(listDrawnClipJobs(p).filter((j) => j.kind === "marks")).toEqual([]);
    });
});
