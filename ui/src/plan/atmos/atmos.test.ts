import { describe, expect, it } from "vitest";
import { readAtmos } from "../../project/atmos";
import { newProject, type Project, type Scene, type Shot } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { brightSide, SAMPLE_H, SAMPLE_W } from "./brightSide";
import {
    atmospherePass,
    atmosphereCandidates,
    brightSidePictures,
    flipOf,
    idHash,
    placeAtmospheres,
    resetShotAtmosphere,
    setShotAtmosphere,
    SPREAD_WHY,
    type AtmosChange,
    strengthOf,
} from "./place";
import { exclusions, scoreShot, type FoundThing } from "./score";
import { compared, tokens } from "./words";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };

/** One shot: the words said over it, its picture prompt and any other fields. */
type ShotLine = [line: string, prompt: string, extra?: Partial<Shot>];

let shotCount = 0;

/** A scene whose shots are anchored on their own lines. */
function scene(id: string, lines: ShotLine[], durationMs = 6000): Scene {
    let from = 0;
    const shots = lines.map(([line, prompt, extra]) => {
        const shot: Shot = {
            id: `sh${++shotCount}`,
            footage: "ai-image",
            visualPrompt: prompt,
            weight: 1,
            fromWord: from,
            visual: { kind: "image", source: "ai", path: `/p/${id}_${from}.png` },
            ...extra,
        };
        from += line.split(/\s+/).filter(Boolean).length;
        return shot;
    });
    return { id, index: 0, narration: lines.map((l) => l[0]).join(" "), visualPrompt: "", durationMs, shots };
}

function project(scenes: Scene[], atmosphere?: string): Project {
    const p = newProject(clock);
    return { ...p, scenes: scenes.map((s, index) => ({ ...s, index })), ...(atmosphere ? { atmosphere } : {}) };
}

/** The atmosphere of every shot after placing, as "kind strength" or "-". */
function placed(p: Project): string[] {
    return placeAtmospheres(p).project.scenes.flatMap((s) =>
        sceneShots(s, p.sourceMode).map((shot) => {
            const a = readAtmos(shot.atmos);
            return a ? `${a.kind} ${a.strength}` : "-";
        }),
    );
}

const texts = (line: string, picture = "", sceneText = line, things: FoundThing[] = []) => ({
    line,
    scene: sceneText,
    picture,
    things,
});

describe("texts compared for atmospheres", () => {
    it.each([
        ["It's RAINING—again!", "its raining again"],
        ["A rain of arrows fell", "a of arrows fell"],
        ["clouds of dust, sea of faces", "of dust of faces"],
        ["Storm-clouds over the X-ray", "storm clouds over the x ray"],
    ])("%s → %s", (text, out) => expect(compared(text)).toBe(out));

    it.each([
        ["बारिश हो रही है।बर्फ़ भी॥", ["बारिश", "हो", "रही", "है", "बर्फ़", "भी"]],
        ["کیا بارش؟ہاں،برسات", ["کیا", "بارش", "ہاں", "برسات"]],
        ["Don't STOP", ["dont", "stop"]],
    ])("tokens of %s", (text, out) => expect(tokens(text)).toEqual(out));
});

describe("scoring a shot", () => {
    it.each([
        // [case, line, picture, scene, expected kinds with totals]
        [
            "line words, heaviest group counted at most twice",
            "rain rain rain and a storm",
            "",
            undefined,
            [["rain", 4.4]],
        ],
        ["Hindi line", "बारिश हो रही है। तूफान आया", "", undefined, [["rain", 2.8]]],
        ["an Urdu phrase of two tokens", "مون سون آیا", "", undefined, [["rain", 1.6]]],
        ["scene spill 0.4 × (S − L)", "we waited", "", "we waited. snow snow fell", [["snow", 1.36]]],
        ["a figurative rain is no rain", "a rain of arrows", "", undefined, []],
        // rain and snow tied: snow goes; the lower of the two goes otherwise
        ["rain and snow tied", "floods and floods in winter", "", undefined, [["rain", 1]]],
        ["snow a little above rain", "drizzle and snowflake", "", undefined, [["snow", 1.7]]],
        ["snow above rain", "drizzle and a snowy blizzard", "", undefined, [["snow", 3.4]]],
        // picture words count 1.1 ×, with support words once a kind is called for
        ["picture and support", "the rain", "a wet street, dark clouds", undefined, [["rain", 1.6 + 1.1 * (0.7 + 1)]]],
        // a kind tested against the picture needs a sign of it in a picture with a text, unless the line is strong
        ["no sign in the picture", "the rain", "a man reading", undefined, []],
        ["strong line over any picture", "rain and a downpour", "a man reading", undefined, [["rain", 3.2]]],
        ["dust is not tested against the picture", "dusty", "a man reading", undefined, [["dust", 1.2]]],
    ] as [string, string, string, string | undefined, [string, number][]][])(
        "%s",
        (_, line, picture, sceneText, out) => {
            const got = scoreShot(texts(line, picture, sceneText ?? line)).map((c) => [c.kind, c.total]);
            expect(got.length).toBe(out.length);
            out.forEach(([kind, total], i) => {
                expect(got[i]![0]).toBe(kind);
                expect(got[i]![1]).toBeCloseTo(total, 6);
            });
        },
    );

    it.each([
        [
            "the rain and the storm came",
            "a wet street, overcast",
            "“rain”, “storm” in the line · “wet”, “overcast” in the picture",
        ],
        ["we waited", "", "“snow” in the scene"],
        ["", "golden coins in a treasure chest", "“golden”, “treasure” in the picture"],
    ])("why of %j over %j", (line, picture, why) => {
        const sceneText = line === "we waited" ? "we waited while the snow fell" : line;
        expect(scoreShot(texts(line, picture, sceneText))[0]!.why).toBe(why);
    });

    it("marks a kind called for only by the picture's mood as weak", () => {
        const [c] = scoreShot(texts("", "golden coins in a treasure chest"));
        expect(c).toMatchObject({ kind: "sparkles", weak: true });
        expect(scoreShot(texts("", "a blacksmith at the forge"))[0]).toMatchObject({ kind: "embers", weak: true });
        expect(scoreShot(texts("", "a campfire"))[0]).toMatchObject({ kind: "embers", weak: false });
    });

    const top = (box: number[], label = "tree"): FoundThing => ({ label, box });
    it.each([
        ["a diagram of rain", [], { rain: "a drawing, diagram or picture where weather does not belong" }],
        ["a kitchen with a window", [], { rain: "the picture is indoors", birds: "the picture is indoors" }],
        ["looking through the window", [], { snow: "the picture looks out of a window or door", rays: undefined }],
        ["a campfire in the distance", [], { embers: "the fire in the picture is far away" }],
        ["a street at night", [], { rays: "the picture is at night", dust: "the picture is at night" }],
        ["a street at night under a full moon by day", [], { rays: undefined }],
        ["a sunny beach", [], { rain: "the picture is sunny", fog: "the picture is sunny", snow: undefined }],
        ["an overcast beach", [], { flare: "the sky in the picture is overcast" }],
        ["a close-up portrait", [], { birds: "the picture is a close-up with no sky" }],
        [
            "a field",
            [top([0, 0, 0.25, 0.5]), top([0.2, 0.1, 0.45, 0.4])],
            { birds: "something fills the top of the picture" },
        ],
        ["a field", [top([0, 0, 0.2, 0.5]), top([0.5, 0.1, 0.65, 0.4])], { birds: undefined }],
        ["a field", [top([0, 0.02, 0.9, 0.05]), top([0, 0.31, 1, 0.9])], { birds: undefined }],
        ["a field", [top([0.4, 0.2, 0.5, 0.9], "old man")], { birds: "something fills the top of the picture" }],
    ] as [string, FoundThing[], Record<string, string | undefined>][])(
        "exclusions of %j",
        (picture, things, expected) => {
            const got = Object.fromEntries(exclusions({ picture, things }).map((e) => [e.kind, e.reason]));
            for (const [kind, reason] of Object.entries(expected)) expect(got[kind], kind).toBe(reason);
        },
    );

    it("gives no rain for a rainy line over a prompt asking for a diagram", () => {
        const p = project([scene("a", [["days and days of rain and storms", "a clean diagram of the water cycle"]])]);
        expect(placed(p)).toEqual(["-"]);
        const sc = p.scenes[0]!;
        expect(atmosphereCandidates(p, sc, sc.shots![0]!)).toEqual([]);
    });
});

describe("choosing atmospheres", () => {
    it.each([
        // totals: "dust dust" 2.4, "dust forgotten" 1.8, "cold christmas" 0.8 (snow, no picture text)
        ["fewer", ["dust dust", "dust forgotten", "cold christmas"], ["dust medium", "-", "-"]],
        ["normal", ["dust dust", "dust forgotten", "cold christmas"], ["dust medium", "dust light", "-"]],
        ["more", ["dust dust", "dust forgotten", "cold christmas"], ["dust medium", "dust light", "snow light"]],
        ["off", ["dust dust", "dust forgotten", "cold christmas"], ["-", "-", "-"]],
    ])("thresholds with %s", (setting, lines, out) => {
        // Scenes a minute apart, so dust is rested between them.
        const scenes = lines.map((l, i) => scene(`t${i}`, [[l, ""]], 60000));
        expect(placed(project(scenes, setting))).toEqual(out);
    });

    it("takes the picture's mood alone only with more", () => {
        const s = () => [scene("m", [["we opened it", "golden coins in a treasure chest"]])];
        expect(placed(project(s(), "normal"))).toEqual(["-"]);
        expect(placed(project(s(), "more"))).toEqual(["sparkles medium"]);
    });

    it("with fewer, asks a line score of 1 and a sign in the picture", () => {
        const s = (prompt: string) => [scene("f", [["rain and a thunderstorm", prompt]])];
        expect(placed(project(s("a wet road"), "fewer"))).toEqual(["rain heavy"]);
        expect(placed(project(s("a man reading"), "fewer"))).toEqual(["-"]);
        expect(placed(project(s(""), "fewer"))).toEqual(["-"]);
        expect(placed(project(s("a muddy road"), "fewer"))).toEqual(["-"]);
        expect(placed(project(s("a muddy road"), "normal"))).toEqual(["rain heavy"]);
    });

    it.each([
        [3.2, "heavy", "heavy"],
        [3.19, "heavy", "medium"],
        [1.9, "heavy", "medium"],
        [1.89, "heavy", "light"],
        [5, "medium", "medium"],
        [0.5, "medium", "light"],
    ] as const)("a total of %f at most %s is %s", (total, most, out) => expect(strengthOf(total, most)).toBe(out));

    it("spreads a scene's strongest weather one strength lower to its other outdoor shots, except with fewer", () => {
        const s = () => [
            scene("w", [
                ["then came heavy rain, a downpour of rain", "a city street in the rain"],
                ["people ran home", "a city street at dusk"],
                ["she made tea", "a kitchen at dusk"],
                ["he looked out", "a man at the window"],
            ]),
        ];
        expect(placed(project(s(), "normal"))).toEqual(["rain heavy", "rain medium", "-", "-"]);
        expect(placed(project(s(), "fewer"))).toEqual(["rain heavy", "-", "-", "-"]);
        const spread = placeAtmospheres(project(s())).project.scenes[0]!.shots![1]!;
        expect(readAtmos(spread.atmos)).toEqual({ kind: "rain", strength: "medium", flip: false, why: SPREAD_WHY });
    });

    it("keeps a close-up without a sign of the weather out of the spread with normal, not with more", () => {
        const s = () => [
            scene("c", [
                ["heavy rain and a downpour of rain", "a street in the rain"],
                ["she wept", "a close up of a face"],
            ]),
        ];
        expect(placed(project(s(), "normal"))).toEqual(["rain heavy", "-"]);
        expect(placed(project(s(), "more"))).toEqual(["rain heavy", "rain medium"]);
    });

    it("rests embers for 22 s unless the second line scores 1.5", () => {
        const two = (second: string) => [
            scene("e1", [["the flames rose", "a burning village"]], 5000),
            scene("e2", [[second, "a blacksmith at the forge"]], 5000),
            scene("e3", [["quiet", "a field"]], 30000),
            scene("e4", [["sparks", "a blacksmith at the forge"]], 5000),
        ];
        // "sparks" scores 0.6 in the line: rested 0 s after the first; 30 s later it shows again
        expect(placed(project(two("sparks")))).toEqual(["embers medium", "-", "-", "embers medium"]);
        expect(placed(project(two("flames")))).toEqual(["embers medium", "embers heavy", "-", "embers medium"]);
    });

    it("leaves the user's choice and counts it when it can show", () => {
        const s = scene("u", [
            ["rain and a downpour", "a street in the rain"],
            ["nothing here", "a field"],
        ]);
        let p = project([s]);
        p = setShotAtmosphere(p, "u", s.shots![1]!.id, { kind: "birds", strength: "light", flip: true, why: "" });
        const out = placeAtmospheres(p);
        expect(out.shown).toBe(2);
        expect(out.project.scenes[0]!.shots![1]!).toMatchObject({
            atmosBy: "user",
            atmos: { kind: "birds", strength: "light", flip: true, why: "" },
        });
        // Given back to the automatic choice, the shot takes the scene's rain.
        const reset = resetShotAtmosphere(out.project, "u", s.shots![1]!.id);
        expect(reset.project.scenes[0]!.shots![1]!.atmosBy).toBeUndefined();
        expect(readAtmos(reset.project.scenes[0]!.shots![1]!.atmos)?.why).toBe(SPREAD_WHY);
    });

    it("writes a scene without shots onto the scene, as one object", () => {
        const s: Scene = {
            id: "solo",
            index: 0,
            narration: "snow fell and fell, a blizzard of snow",
            visualPrompt: "a snowy village",
            durationMs: 4000,
            visual: { kind: "image", source: "ai", path: "/p/solo.png" },
        };
        const out = placeAtmospheres(project([s]));
        expect(out.shown).toBe(1);
        expect(out.project.scenes[0]!.atmos).toMatchObject({ kind: "snow", strength: "heavy", flip: false });
        // placing again changes nothing
        expect(placeAtmospheres(out.project).project).toBe(out.project);
    });
});

describe("flip and the bright side", () => {
    it.each([
        ["", 7],
        ["a", 7 * 31 + 97],
        ["sh1", ((7 * 31 + 115) * 31 + 104) * 31 + 49],
        ["a-very-long-shot-id-0001", 0], // wraps to unsigned 32 bits
    ])("hash of %j", (id, h) => {
        const got = idHash(id);
        expect(got).toBeGreaterThanOrEqual(0);
        expect(got).toBeLessThan(2 ** 32);
        if (h) expect(got).toBe(h);
    });

    const odd = "a"; // 314, even
    const oddId = ["b", "c"].find((x) => idHash(x) % 2 === 1)!;
    it.each([
        ["rays", "right", odd, true],
        ["flare", "left", oddId, false],
        ["rays", undefined, oddId, true],
        ["rays", undefined, odd, false],
        ["birds", "right", odd, false],
        ["leaves", undefined, oddId, true],
        ["rain", undefined, oddId, false],
    ] as const)("%s with side %s on %s mirrors: %s", (kind, side, id, out) => {
        expect(flipOf(kind, id, side)).toBe(out);
    });

    /** A 24 × 14 sample: grey, with the two top blocks at the given luminances. */
    function sample(left: number, right: number): Uint8ClampedArray {
        const px = new Uint8ClampedArray(SAMPLE_W * SAMPLE_H * 4).fill(128);
        for (let y = 0; y < SAMPLE_H; y++)
            for (let x = 0; x < SAMPLE_W; x++) {
                const v = y < 6 && x < 8 ? left : y < 6 && x >= 16 ? right : 128;
                px.set([v, v, v, 255], (y * SAMPLE_W + x) * 4);
            }
        return px;
    }
    it.each([
        [200, 100, "left"],
        [100, 200, "right"],
        [106, 100, undefined],
        [100, 107, "right"],
    ] as const)("luminance %i against %i is bright on the %s", (l, r, side) =>
        expect(brightSide(sample(l, r))).toBe(side),
    );
});

describe("the stored atmosphere", () => {
    it.each([
        [
            { kind: "rain", strength: "heavy", flip: true, why: "w" },
            { kind: "rain", strength: "heavy", flip: true, why: "w" },
        ],
        [[{ kind: "fog", strength: "light" }], { kind: "fog", strength: "light", flip: false, why: "" }],
        [[{ kind: "fog", strength: "odd" }], { kind: "fog", strength: "medium", flip: false, why: "" }],
        [[], undefined],
        [{ strength: "heavy" }, undefined],
        ["rain", undefined],
    ])("%j reads as %j", (stored, out) => expect(readAtmos(stored)).toEqual(out));
});

describe("the atmosphere pass of an automatic run", () => {
    const rays = () =>
        project([
            scene("r", [
                ["sunbeams fell through the cathedral", "a cathedral nave"],
                ["the rain came", "a wet street"],
            ]),
        ]);
    const ctx = (p: Project, live = () => true) => ({
        project: () => p,
        live,
        progress: () => undefined,
        redraw: async () => undefined,
    });

    it("turns rays toward the picture's bright side and writes the changed shots", async () => {
        const p = rays();
        // the second shot may take the rays spilling from the scene's words too
        expect(brightSidePictures(p)).toEqual(p.scenes[0]!.shots!.map((s) => s.visual!.path));
        for (const [side, flip] of [
            ["right", true],
            ["left", false],
        ] as const) {
            const written: unknown[] = [];
            const out = await atmospherePass({ sideOf: async () => side, write: (c) => written.push(...c) })(ctx(p));
            expect(out).toEqual({ changed: true });
            expect(written).toEqual([
                expect.objectContaining({
                    shotId: p.scenes[0]!.shots![0]!.id,
                    patch: { atmos: expect.objectContaining({ kind: "rays", flip }) },
                }),
                expect.objectContaining({
                    shotId: p.scenes[0]!.shots![1]!.id,
                    patch: { atmos: expect.objectContaining({ kind: "rain" }) },
                }),
            ]);
        }
    });

    it("falls back to the shot id's hash when a picture cannot be read, and writes nothing once the run is over", async () => {
        const p = rays();
        const written: AtmosChange[] = [];
        const failing = {
            sideOf: () => Promise.reject(new Error("gone")),
            write: (c: AtmosChange[]) => void written.push(...c),
        };
        await atmospherePass(failing)(ctx(p));
        expect(readAtmos(written[0]!.patch.atmos)!.flip).toBe(idHash(p.scenes[0]!.shots![0]!.id) % 2 === 1);
        written.length = 0;
        expect(await atmospherePass(failing)(ctx(p, () => false))).toBeUndefined();
        expect(written).toEqual([]);
    });
});
