import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot, type WordTiming } from "../project/document";
import { chooseCuts, soundCues, SpeechIndex, speechSpans } from "./cues";
import { lightEffects } from "./light";
import { SOUND_LIBRARY, type LibrarySound } from "./library";
import { cutList, type Cut } from "../timeline/captionsAndCuts";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };

const shot = (id: string, extra: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: id,
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/p/${id}.png` },
    ...extra,
});

/** Scenes of one shot each, lasting the given lengths; extra fields per shot by index. */
function project(
    lengths: number[],
    shots: Partial<Shot>[] = [],
    extra: Partial<Project> = {},
    words: WordTiming[][] = [],
): Project {
    const base = newProject(clock);
    const scenes: Scene[] = lengths.map((ms, i) => ({
        id: `scene_${i + 1}`,
        index: i,
        narration: "",
        visualPrompt: "",
        durationMs: ms,
        words: words[i],
        shots: [shot(`s${i + 1}`, { transition: "none", ...shots[i] })],
    }));
    return { ...base, scenes, sfx: { enabled: true, volume: 0.35, cuts: "all", style: "auto" }, ...extra };
}

const sound = (id: string, category: string, durationMs: number, peakMs: number, loop = false): LibrarySound => ({
    id,
    category,
    label: id,
    file: `${id}.wav`,
    durationMs,
    peakMs,
    source: "test",
    license: "CC0 1.0 (public domain)",
    ...(loop ? { loop: true } : {}),
});

const SHUTTERS = ["a", "b", "c", "d", "e"].map((x) => sound(`shutter-${x}`, "shutter", 200, 20));

describe("cut sounds", () => {
    it("spaces automatic sounds by density, and a user's pick always plays", () => {
        const subtle = { sfx: { enabled: true, volume: 0.5, cuts: "scenes", style: "auto", density: "subtle" } };
        const auto = soundCues(project([3000, 2000, 3000], [], subtle), SHUTTERS);
        expect(auto.map((c) => c.key)).toEqual(["s2"]);
        const picked = soundCues(project([3000, 2000, 3000], [{}, {}, { sfxSound: "shutter-c" }], subtle), SHUTTERS);
        // The pick is kept first; the automatic sound 2 s before it is then too close.
        expect(picked.map((c) => [c.key, c.sound, c.picked])).toEqual([["s3", "shutter-c", true]]);
    });

    it("never sounds a shot that says none, and nothing at all when off or silent", () => {
        const none = project([2000, 2000, 2000], [{}, { sfx: "none" }, {}]);
        expect(soundCues(none, SHUTTERS).map((c) => c.key)).toEqual(["s3"]);
        const off = project([2000, 2000], [], { sfx: { enabled: false, volume: 0.5, cuts: "all", style: "auto" } });
        const silent = project([2000, 2000], [], { sfx: { enabled: true, volume: 0, cuts: "all", style: "auto" } });
        expect([soundCues(off, SHUTTERS), soundCues(silent, SHUTTERS), soundCues(none, [])]).toEqual([[], [], []]);
    });

    it("lands the peak on the cut, skipping the head a cut near the start leaves out", () => {
        // The shortest scene lasts 300 ms: a sound loudest at 325 ms loses its first 25 ms there.
        const whoosh = sound("w", "shutter", 600, 325);
        const [cue] = soundCues(project([300, 3000]), [whoosh]);
        expect(cue).toMatchObject({ startMs: 0, sourceInMs: 25, playMs: 575, gain: 1 });
        // On a transition the peak lands on its middle.
        const p = project([3000, 3000], [{}, { transition: "fade" }]);
        const [fade] = cutList(p);
        const [faded] = soundCues(p, [sound("x", "swish", 900, 100)]);
        expect(fade!.transitionMs).toBeGreaterThan(0);
        expect(faded!.startMs).toBe(3000 + Math.round(fade!.transitionMs / 2) - 100);
    });

    it("plays at half gain in the middle of a word", () => {
        const words = [[{ word: "across", startMs: 2900, endMs: 3000 }], [{ word: "the cut", startMs: 0, endMs: 400 }]];
        const [cue] = soundCues(project([3000, 3000], [], {}, words), SHUTTERS);
        expect(cue!.gain).toBe(0.5);
    });

    it("never repeats a sound on two cuts in a row when there are others to choose", () => {
        const cues = soundCues(project([2000, 2000, 2000, 2000, 2000, 2000]), SHUTTERS);
        expect(cues).toHaveLength(5);
        for (let i = 1; i < cues.length; i++) expect(cues[i]!.sound).not.toBe(cues[i - 1]!.sound);
        // The same project gives the same sounds.
        expect(soundCues(project([2000, 2000, 2000, 2000, 2000, 2000]), SHUTTERS)).toEqual(cues);
    });

    it("cuts a long sound short before the next cue and fades it", () => {
        const long = [sound("long", "shutter", 2000, 10), sound("other", "shutter", 2000, 10)];
        const punchy = { sfx: { enabled: true, volume: 0.5, cuts: "all", style: "auto", density: "punchy" } };
        // Balanced density keeps one of two cuts 1000 ms apart: it ends 250 ms after the next cut.
        expect(soundCues(project([1000, 1000, 3000]), long)).toEqual([
            expect.objectContaining({ startMs: 990, playMs: 1260, fadeOutMs: 250 }),
        ]);
        const [first, second] = soundCues(project([1000, 1000, 3000], [], punchy), long);
        expect(first).toMatchObject({ startMs: 990, playMs: 1000, fadeOutMs: 250 });
        expect(second).toMatchObject({ startMs: 1990, playMs: 2000, fadeOutMs: 0 });
    });
});

describe("gain under speech", () => {
    const spans: [number, number][] = [
        [1000, 1300],
        [2000, 2150],
    ];
    it.each([
        [500, 1], // no words near
        [1080, 0.5], // the whole window 1000…1300 is speech
        [1950, 0.75], // 2000…2150 covers half of 1870…2170
        [2100, 0.783], // 2020…2150 covers 130 of 300 ms
        [2300, 1],
    ])("at %i ms the gain is %f", (t, gain) => {
        expect(new SpeechIndex(spans, true).gainAt(t)).toBe(gain);
    });
    it("is 1 when speech is not avoided", () => {
        expect(new SpeechIndex(spans, false).gainAt(1080)).toBe(1);
    });
    it("reads the spoken words of every scene on the video's timeline", () => {
        const p = project([1000, 1000], [], {}, [
            [
                { word: "a", startMs: 100, endMs: 200 },
                { word: " ", startMs: 300, endMs: 400 },
            ],
            [
                { word: "b", startMs: 50, endMs: 50 },
                { word: "c", startMs: 60, endMs: 90 },
            ],
        ]);
        expect(speechSpans(p)).toEqual([
            [100, 200],
            [1060, 1090],
        ]);
    });
});

describe("the cuts chosen", () => {
    const cut = (key: string, cutMs: number, sceneChange: boolean): Cut =>
        ({
            key,
            cutMs,
            sceneChange,
            shot: shot(key),
            sceneIndex: 0,
            shotIndex: 0,
            kind: "none",
            transitionMs: 0,
            auto: true,
        }) as Cut;
    it("keeps own choices first, then scene changes, then the rest, each spaced from those kept", () => {
        const cuts = [cut("a", 1000, false), cut("b", 1500, true), cut("c", 2000, false), cut("d", 4000, false)];
        const own = (c: Cut) => (c.key === "c" ? ("own" as const) : c.key === "d" ? ("none" as const) : undefined);
        expect(chooseCuts(cuts, own, "all", 1200).map((c) => c.key)).toEqual(["c"]);
        expect(chooseCuts(cuts, () => undefined, "all", 1200).map((c) => c.key)).toEqual(["b", "d"]);
        expect(chooseCuts(cuts, () => undefined, "scenes", 400).map((c) => c.key)).toEqual(["b"]);
    });
});

describe("hook, treatment and editor sounds", () => {
    it("places the redacted hook's fourteen clicks every 80 ms from 225 ms", () => {
        const p = project([3000, 3000], [{ hook: { style: "redacted", punch: "Hidden." } }]);
        const clicks = soundCues(p, SOUND_LIBRARY).filter((c) => c.sound === "click-button");
        const peak = SOUND_LIBRARY.find((s) => s.id === "click-button")!.peakMs;
        expect(clicks.map((c) => c.startMs - c.sourceInMs + peak)).toEqual(
            Array.from({ length: 14 }, (_, k) => 225 + 80 * k),
        );
        expect(clicks[0]!.key).toMatch(/^hook:s1:/);
    });

    it("times a treatment's sounds by how fast the shot plays it", () => {
        const polaroid = (ms: number) =>
            soundCues(project([ms, 3000], [{ photoTreatment: { kind: "polaroid" } }]), SOUND_LIBRARY)
                .filter((c) => c.key.startsWith("photo:"))
                .map((c) => c.startMs);
        // polaroid is a drop treatment (natural 2000 ms): thump-soft-1 at 700 ms, at twice the pace in a 1000 ms shot.
        expect(polaroid(4500)).toEqual([0, 700]);
        expect(polaroid(1000)).toEqual([0, 350]);
    });

    it("lays ambience beds under atmospheres, carrying one over short gaps", () => {
        const editing = { editFamily: "documentary", editing: "normal" } as Partial<Project>;
        const rain = (strength: string) => ({ atmos: [{ kind: "rain", strength }] });
        const p = project([3000, 1000, 3000, 2000], [rain("heavy"), {}, rain("light"), {}], editing);
        const beds = soundCues(p, SOUND_LIBRARY).filter((c) => c.looped);
        expect(beds).toEqual([
            expect.objectContaining({
                sound: "made-rain",
                startMs: 0,
                sourceInMs: 0,
                playMs: 7800,
                gain: 0.495,
                fadeInMs: 800,
                fadeOutMs: 800,
            }),
        ]);
        // Beds come with the editor's cutting only, and one shorter than 600 ms is left out.
        expect(soundCues({ ...p, editFamily: undefined } as Project, SOUND_LIBRARY).filter((c) => c.looped)).toEqual(
            [],
        );
        expect(soundCues(project([500], [rain("heavy")], editing), SOUND_LIBRARY).filter((c) => c.looped)).toEqual([]);
    });

    it.each<[string, Partial<Shot>]>([
        ["a stock clip", { visual: { kind: "video", source: "stock", path: "/v/street.mp4" } }],
        ["a chart", { footage: "chart", visual: { kind: "image", source: "graphic", path: "/g/chart.png" } }],
        ["a picture under a photo treatment", { photoTreatment: { kind: "polaroid" } }],
    ])("gives no bed to an atmosphere that is not drawn: %s", (_, over) => {
        const editing = { editFamily: "documentary", editing: "normal" } as Partial<Project>;
        const rainy = { atmos: [{ kind: "rain", strength: "heavy" }] };
        const beds = (p: Project) => soundCues(p, SOUND_LIBRARY).filter((c) => c.looped);
        expect(beds(project([3000], [rainy], editing))).toHaveLength(1);
        expect(beds(project([3000], [{ ...rainy, ...over }], editing))).toEqual([]);
    });

    it("times a punch-in's swish from the words as the camera places them, timed or not", () => {
        const editing = { editFamily: "documentary", editing: "normal" } as Partial<Project>;
        const punch = {
            animation: {
                kenBurns: {
                    enabled: true,
                    startZoom: 1,
                    endZoom: 1,
                    keys: [
                        { word: 2, offsetMs: -60, zoom: 1 },
                        { word: 2, offsetMs: 540, zoom: 1.25 },
                    ],
                },
            },
        } as Partial<Shot>;
        const narrated = (words?: WordTiming[]) => {
            const p = project([4000], [punch], editing, words ? [words] : []);
            p.scenes[0]!.narration = "ship went down";
            return soundCues(p, SOUND_LIBRARY).filter((c) => c.key.startsWith("edit:punch:"));
        };
        const timed = narrated([
            { word: "ship", startMs: 0, endMs: 400 },
            { word: "went", startMs: 500, endMs: 900 },
            { word: "down", startMs: 1000, endMs: 1400 },
        ]);
        expect(timed.map((c) => c.cutMs)).toEqual([1000 - 60 + 200]);
        // Not timed yet: "down" starts 10 characters into the 14 of the line, so at 10 / 14 of the 4 s scene.
        expect(narrated().map((c) => c.cutMs)).toEqual([Math.round((10 / 14) * 4000) - 60 + 200]);
    });
});

describe("sounds under marks", () => {
    const said = (...w: [string, number][]) => w.map(([word, startMs]) => ({ word, startMs, endMs: startMs + 200 }));
    const ship = { label: "ship", box: [0.4, 0.4, 0.6, 0.6] };
    const shipShot = (marks: unknown[], kenBurns: Record<string, unknown>): Partial<Shot> => ({
        visual: { kind: "image", source: "ai", path: "/p/ship.png", things: [ship], size: [1920, 1080] },
        marks,
        animation: { kenBurns: kenBurns as never },
    });
    const editing = { editFamily: "documentary", editing: "normal" } as Partial<Project>;
    const cuesOf = (marks: unknown[], kenBurns: Record<string, unknown>) => {
        const p = project([6000], [shipShot(marks, kenBurns)], editing, [
            said(["the", 0], ["ship", 500], ["sank", 1200]),
        ]);
        p.scenes[0]!.narration = "the ship sank";
        return soundCues(p, SOUND_LIBRARY).filter((c) => c.key.startsWith("edit:mark:"));
    };

    it("sounds a pen when a circle starts to draw: once the camera holds on its thing", () => {
        const still = cuesOf([{ id: "m1", kind: "circle", word: 1, thing: "ship" }], { enabled: false });
        expect(still.map((c) => c.cutMs)).toEqual([500 + 180]);
        const keys = [
            { ms: 0, zoom: 1, x: 0.5, y: 0.5 },
            { ms: 1500, zoom: 1.3, x: 0.5, y: 0.5 },
        ];
        const waiting = cuesOf([{ id: "m1", kind: "circle", word: 1, thing: "ship" }], { enabled: true, keys });
        expect(waiting.map((c) => c.cutMs)).toEqual([1500 + 60 + 180]);
    });

    it("gives no sound to a mark that is not drawn", () => {
        expect(cuesOf([{ id: "m1", kind: "circle", word: 1, thing: "lighthouse" }], { enabled: false })).toEqual([]);
        expect(cuesOf([{ id: "m1", kind: "stamp", word: 1, text: "1912" }], { enabled: false })).toEqual([]);
        expect(cuesOf([{ id: "m1", kind: "stamp", word: 1, text: "ship" }], { enabled: false })).toHaveLength(1);
    });
});

describe("light on cuts", () => {
    it("holds half the transition, 0 on a hard cut, and never lights a dissolve", () => {
        const p = project([3000, 3000, 3000], [{}, { transition: "none" }, { transition: "dissolve" }], {
            lightFx: { enabled: true, strength: 0.7, cuts: "all", style: "auto" },
        });
        const lights = lightEffects(p, SHUTTERS, soundCues(p, SHUTTERS));
        expect(lights.map((l) => [l.key, l.holdMs, l.kind])).toEqual([["s2", 0, "flash"]]);
    });

    const lightOn = (extra: Partial<Project["lightFx"]> = {}) => ({
        lightFx: { enabled: true, strength: 0.7, cuts: "all", style: "auto", ...extra },
    });
    /** The light of each cut of three 3 s scenes, as [shot after the cut, effect, picked]. */
    const lightsOf = (p: Project, library: readonly LibrarySound[] = SOUND_LIBRARY) =>
        lightEffects(p, library, soundCues(p, library)).map((l) => [l.key, l.kind, l.picked]);

    it.each([
        ["whoosh", "leak"],
        ["swoosh", "leak"],
        ["swish", "leak"],
        ["paper", "leak"],
        ["riser", "bloom"],
        ["buildup", "bloom"],
        ["impact", "flash"],
        ["boom", "flash"],
        ["shutter", "flash"],
        ["thump", "flash"],
        ["ui", "glitch"],
    ])("follows a %s on the cut with a %s", (category, kind) => {
        const library = [sound(`one-${category}`, category, 300, 100)];
        const p = project([3000, 3000, 3000], [], {
            sfx: { enabled: true, volume: 0.35, cuts: "all", style: category },
            ...lightOn(),
        });
        expect(lightsOf(p, library)).toEqual([
            ["s2", kind, false],
            ["s3", kind, false],
        ]);
    });

    it.each([
        ["a slide", "slide", "leak"],
        ["a rise", "rise", "bloom"],
        ["a zoom", "zoom", "flash"],
        ["a hard cut", "none", "flash"],
    ])("follows %s with no sound on the cut", (_, transition, kind) => {
        const p = project([3000, 3000], [{}, { transition }], { sfx: undefined, ...lightOn() });
        expect(lightsOf(p)).toEqual([["s2", kind, false]]);
    });

    it("puts the style's light on every cut, the shot's own choice first and always; none keeps a cut dark", () => {
        const styled = project([3000, 3000, 3000], [], lightOn({ style: "glitch" }));
        expect(lightsOf(styled)).toEqual([
            ["s2", "glitch", false],
            ["s3", "glitch", false],
        ]);
        // The shot's own bloom lands 400 ms after the cut before it, which gives way; a shot saying none stays dark.
        const own = project(
            [3000, 3000, 400, 3000, 3000],
            [{}, {}, {}, { lightFx: "bloom" }, { lightFx: "none" }],
            lightOn({ style: "glitch" }),
        );
        expect(lightsOf(own)).toEqual([
            ["s2", "glitch", false],
            ["s4", "bloom", true],
        ]);
    });
});
