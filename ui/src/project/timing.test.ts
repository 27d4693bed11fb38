import { describe, expect, it } from "vitest";
import { projectTimeline, sceneLength, shotLimits, timeShots, MIN_SHOT_MS, type ShotLimits } from "./timing";
import { newProject, type Scene, type Shot } from "./document";
import { systemClock } from "../store/clock";

const std = shotLimits({ sourceMode: "ai-image", director: newProject(systemClock).director });

function shot(id: string, extra: Partial<Shot> = {}): Shot {
    return { id, footage: "ai-image", visualPrompt: id, weight: 1, ...extra };
}

function scene(extra: Partial<Scene> = {}): Scene {
    return { id: "scene_1", index: 0, narration: "", visualPrompt: "", ...extra };
}

function words(text: string, stepMs: number) {
    return text.split(" ").map((w, i) => ({ word: w, startMs: i * stepMs, endMs: i * stepMs + stepMs - 50 }));
}

const spans = (t: ReturnType<typeof timeShots>) => t.filter((x) => x.timed).map((x) => [x.startMs, x.durationMs]);

/** Limits given as a plain number: pictures at most that long, data shots at least 1200 ms. */
function limitsFromNumber(pictureMax: number): ShotLimits {
    return { pictureMax, dataMin: MIN_SHOT_MS, dataMax: Infinity };
}

describe("scene length and timeline", () => {
    it.each([
        ["no take and no length", {}, 3000],
        ["a 250 ms take", { audio: { path: "a", durationMs: 250 } }, 300],
        ["a take", { audio: { path: "a", durationMs: 4200 } }, 4200],
        ["a set length shorter than the take", { durationMs: 1000, audio: { path: "a", durationMs: 4200 } }, 4200],
        ["a set length longer than the take", { durationMs: 9000, audio: { path: "a", durationMs: 4200 } }, 9000],
    ])("%s", (_n, extra, expected) => {
        expect(sceneLength(scene(extra))).toBe(expected);
    });

    it("lays scenes end to end after a lead-in", () => {
        const tl = projectTimeline([scene(), scene({ id: "b", durationMs: 5000 })], 2000);
        expect(tl.items.map((i) => [i.startMs, i.endMs])).toEqual([
            [2000, 5000],
            [5000, 10000],
        ]);
        expect(tl.totalMs).toBe(10000);
    });
});

describe("shot limits", () => {
    it.each([
        ["ai-image", "documentary", { pictureMax: 4000, dataMin: 3000, dataMax: Infinity, cardMin: 2000 }],
        ["ai-director", "documentary", { pictureMax: 7000, dataMin: 5000, dataMax: 12000, cardMin: 2500 }],
        ["ai-director", "punchy", { pictureMax: 4000, dataMin: 3000, dataMax: Infinity, cardMin: 2000 }],
        ["ai-director", "unknown", { pictureMax: 4000, dataMin: 3000, dataMax: Infinity, cardMin: 2000 }],
    ])("%s with %s pacing", (mode, pacing, expected) => {
        expect(
            shotLimits({ sourceMode: mode as "ai-image", director: { ...newProject(systemClock).director, pacing } }),
        ).toEqual(expected);
    });
});

describe("shot timing", () => {
    it("times only one of three shots in a 2000 ms scene", () => {
        const t = timeShots(scene({ shots: [shot("a"), shot("b"), shot("c")] }), "ai-image", 2000, std);
        expect(spans(t)).toEqual([[0, 2000]]);
        expect(t.filter((x) => !x.timed).map((x) => x.shot.id)).toEqual(["b", "c"]);
    });

    it("gives five equal shots 2000 ms each in 10 s", () => {
        const shots = ["a", "b", "c", "d", "e"].map((id) => shot(id));
        expect(spans(timeShots(scene({ shots }), "ai-image", 10000, std))).toEqual([
            [0, 2000],
            [2000, 2000],
            [4000, 2000],
            [6000, 2000],
            [8000, 2000],
        ]);
    });

    it("times the implicit shot with the source mode as footage", () => {
        const t = timeShots(scene({ visualPrompt: "sea" }), "ai-director", 5000, std);
        expect(t).toHaveLength(1);
        expect(t[0]!.shot).toMatchObject({ id: "scene_1__solo", footage: "ai-image", visualPrompt: "sea" });
        expect(t[0]!.durationMs).toBe(5000);
    });

    it("scales the picture maxima up when they cannot fill the scene", () => {
        // two pictures of at most 4000 ms in a 10 s scene: both stretched to 5000
        expect(
            spans(timeShots(scene({ shots: [shot("a", { weight: 3 }), shot("b")] }), "ai-image", 10000, std)),
        ).toEqual([
            [0, 5000],
            [5000, 5000],
        ]);
    });

    it("clamps weighted shares to the minimum and maximum and spreads what is left", () => {
        const shots = [shot("a", { weight: 10 }), shot("b", { weight: 1 }), shot("c", { footage: "chart", weight: 1 })];
        const t = spans(timeShots(scene({ shots }), "ai-image", 9000, std));
        // picture "a" capped at 4000, "b" at least 1200, the chart at least 3000
        expect(t[0]![1]).toBe(4000);
        expect(t[1]![1]).toBeGreaterThanOrEqual(1200);
        expect(t[2]![1]).toBeGreaterThanOrEqual(3000);
        expect(t.reduce((a, x) => a + x[1]!, 0)).toBe(9000);
    });

    it("uses plain-number limits", () => {
        const t = spans(
            timeShots(
                scene({ shots: [shot("a", { weight: 5 }), shot("b")] }),
                "ai-image",
                6000,
                limitsFromNumber(3000),
            ),
        );
        expect(t).toEqual([
            [0, 3000],
            [3000, 3000],
        ]);
    });

    it("starts anchored shots shortly before their words, with the cut nudge", () => {
        const text = "one two three four five six seven eight nine ten";
        const sc = scene({
            narration: text,
            words: words(text, 600),
            shots: [
                shot("a", { fromWord: 0 }),
                shot("b", { fromWord: 4, cutShift: { ms: 2000 } }),
                shot("c", { footage: "chart", fromWord: 7 }),
            ],
        });
        // b: 2400 − 150 + 900 (nudge clamped) = 3150; c (data): 4200 − 300 = 3900 is too close, pushed to 3150 + 1200
        expect(spans(timeShots(sc, "ai-image", 9000, { ...std, dataMin: 1200 }))).toEqual([
            [0, 3150],
            [3150, 1200],
            [4350, 4650],
        ]);
    });

    it("falls back to weights when anchored shots cannot keep their minimums", () => {
        const text = "a b c d e f g h";
        const sc = scene({
            narration: text,
            shots: [shot("a", { fromWord: 0 }), shot("b", { footage: "chart", fromWord: 7 })],
        });
        // the chart wants 3000 ms but its word comes at the very end: anchored timing fails
        const t = spans(timeShots(sc, "ai-image", 5000, std));
        expect(t.reduce((a, x) => a + x[1]!, 0)).toBe(5000);
        expect(t[1]![1]).toBeGreaterThanOrEqual(1200);
    });

    it("places data shots where their data is spoken when there are no anchors", () => {
        const text = "the story begins far away and then France grew to 68 million people by now";
        const sc = scene({
            narration: text,
            words: words(text, 500),
            shots: [
                shot("a"),
                shot("m", { footage: "map", map: { places: ["France"] } }),
                shot("c", { footage: "chart", chart: { points: [{ label: "people", value: 68_000_000 }] } }),
            ],
        });
        // France is word 7 (3500 ms) → 3200; "68 million" is word 10 (5000 ms) → 4700
        expect(spans(timeShots(sc, "ai-image", 8000, std))).toEqual([
            [0, 3200],
            [3200, 1500],
            [4700, 3300],
        ]);
        // a chart spoken too close to the map leaves too little room and is spread evenly after the map instead
        const late = { ...sc, words: sc.words!.map((w, i) => (i === 10 ? { ...w, startMs: 3600 } : w)) };
        expect(spans(timeShots(late, "ai-image", 8000, std))).toEqual([
            [0, 3200],
            [3200, 2400],
            [5600, 2400],
        ]);
    });
});

describe("data shot limits", () => {
    const doc = shotLimits({
        sourceMode: "ai-director",
        director: { ...newProject(systemClock).director, pacing: "documentary" },
    });

    it("ends a data shot at its largest length, pulling the next cut earlier", () => {
        const text = Array.from({ length: 20 }, (_, i) => "w" + i).join(" ");
        const sc = scene({
            narration: text,
            words: words(text, 1000),
            shots: [shot("c", { footage: "chart", fromWord: 0 }), shot("p", { fromWord: 16 })],
        });
        // the picture's word comes at 16 s (cut at 15850), but a documentary chart lasts at most 12 s
        expect(spans(timeShots(sc, "ai-director", 20000, doc))).toEqual([
            [0, 12000],
            [12000, 8000],
        ]);
    });

    it("finds a timeline's date said in words", () => {
        const text = "long before anyone wrote it down in the spring of that year the city fell";
        const sc = scene({
            narration: text,
            words: words(text, 500),
            shots: [
                shot("a"),
                shot("t", { footage: "timeline", timeline: { events: [{ when: "spring", label: "fall" }] } }),
            ],
        });
        // "spring" is word 8 (4000 ms) → cut at 3700
        expect(spans(timeShots(sc, "ai-image", 8000, std))).toEqual([
            [0, 3700],
            [3700, 4300],
        ]);
    });
});

// A small seeded generator (mulberry32) so failures reproduce.
function rng(seed: number) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

describe("shot lengths (property)", () => {
    const kinds = ["ai-image", "stock-video", "motion-graphic", "chart", "map", "timeline"];
    const vocab = ["the", "war", "ended", "in", "1945", "and", "France", "lost", "12", "ships", "then", "peace"];

    it("sum to the scene length and keep the minimum where the length allows", () => {
        for (let seed = 1; seed <= 400; seed++) {
            const r = rng(seed);
            const count = 1 + Math.floor(r() * 7);
            const wordCount = Math.floor(r() * 40);
            const text = Array.from({ length: wordCount }, () => vocab[Math.floor(r() * vocab.length)]!).join(" ");
            const anchored = r() < 0.5 && wordCount >= count;
            let a = 0;
            const shots = Array.from({ length: count }, (_, i) => {
                const s = shot("s" + i, { footage: kinds[Math.floor(r() * kinds.length)]!, weight: r() * 5 });
                if (s.footage === "chart") s.chart = { points: [{ value: 12 }] };
                if (s.footage === "map") s.map = { places: ["France"] };
                if (s.footage === "timeline") s.timeline = { events: [{ when: "1945" }] };
                if (anchored) {
                    s.fromWord = i === 0 ? 0 : a + 1 + Math.floor(r() * 2);
                    a = s.fromWord;
                    if (r() < 0.3) s.cutShift = { ms: (r() - 0.5) * 4000 };
                }
                return s;
            });
            const L = 300 + Math.floor(r() * 30000);
            const pacing = ["documentary", "standard", "calm"][Math.floor(r() * 3)]!;
            const limits = shotLimits({
                sourceMode: r() < 0.5 ? "ai-director" : "ai-image",
                director: { ...newProject(systemClock).director, pacing },
            });
            const t = timeShots(scene({ narration: text, shots }), "ai-image", L, limits).filter((x) => x.timed);
            const ctx = `seed ${seed}, L ${L}, ${JSON.stringify(t.map((x) => [x.shot.footage, x.startMs, x.durationMs]))}`;
            expect(
                t.reduce((s, x) => s + x.durationMs, 0),
                ctx,
            ).toBe(L);
            let at = 0;
            for (const x of t) {
                expect(x.startMs, ctx).toBe(at);
                at += x.durationMs;
                if (L >= MIN_SHOT_MS * t.length) expect(x.durationMs, ctx).toBeGreaterThanOrEqual(MIN_SHOT_MS - 1);
                else expect(x.durationMs, ctx).toBeGreaterThan(0);
            }
        }
    });
});
