import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot, type VisualAsset } from "../project/document";
import {
    adviceTopic,
    beforeUpload,
    checkChanged,
    checkChips,
    clockText,
    creditLines,
    creditRequired,
    creditsBox,
    creditsText,
    lengthText,
    listText,
    reportText,
    shotMotion,
    shotTimeline,
    youtubeCheck,
    type CheckItem,
} from "./youtubeCheck";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };

const still = { enabled: false, startZoom: 1, endZoom: 1 };
const picture = (path: string, extra: Partial<VisualAsset> = {}): VisualAsset => ({
    kind: "image",
    source: "replicate",
    path,
    ...extra,
});

/** A shot showing its own still picture with no camera move. */
const shot = (id: string, extra: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "a lighthouse on a cliff",
    weight: 1,
    visual: picture(`/p/${id}.png`),
    animation: { kenBurns: { ...still } },
    ...extra,
});

/** Scenes of one shot each lasting the given lengths, without narration; fields per scene by index. */
function project(lengths: number[], scenes: Partial<Scene>[] = [], extra: Partial<Project> = {}): Project {
    return {
        ...newProject(clock),
        imageStyle: "watercolor",
        scenes: lengths.map((ms, i) => ({
            id: `scene_${i + 1}`,
            index: i,
            narration: "",
            visualPrompt: "",
            durationMs: ms,
            shots: [shot(`s${i + 1}`)],
            ...scenes[i],
        })),
        ...extra,
    };
}

const item = (p: Project, id: string, repeats?: string[]): CheckItem =>
    youtubeCheck(p, repeats, 0).result.items.find((i) => i.id === id)!;

/** A voiced scene whose words are timed one by one, each `wordMs` long from `fromMs`. */
function voiced(narration: string, lengthMs: number, fromMs = 0, wordMs = 400): Partial<Scene> {
    const words = narration.split(" ").map((word, i) => ({
        word,
        startMs: fromMs + i * wordMs,
        endMs: fromMs + (i + 1) * wordMs,
    }));
    return { narration, durationMs: lengthMs, audio: { path: "/a.wav", durationMs: lengthMs }, words };
}

describe("time and list texts", () => {
    it.each([
        [0, "0:00", "0 s"],
        [4500, "0:05", "4.5 s"],
        [4000, "0:04", "4 s"],
        [9960, "0:10", "10 s"],
        [12_400, "0:12", "12 s"],
        [59_400, "0:59", "59 s"],
        [75_000, "1:15", "1:15"],
        [3_725_000, "1:02:05", "1:02:05"],
        [-300, "0:00", "0 s"],
    ])("%i ms reads %s as a position and %s as a length", (ms, position, length) => {
        expect(clockText(ms)).toBe(position);
        expect(lengthText(ms)).toBe(length);
    });

    it.each([
        [[], ""],
        [[3], "3"],
        [[1, 2], "1 and 2"],
        [["a", "b", "c"], "a, b and c"],
    ])("%j is listed as %s", (items, text) => {
        expect(listText(items)).toBe(text);
    });
});

describe("the shot timeline and motion", () => {
    it("an empty video is 0 long with both percentages 0", () => {
        const { result } = youtubeCheck(project([]), undefined, 5);
        expect([result.durationMs, result.motionPct, result.voicePct, result.at]).toEqual([0, 0, 0, 5]);
        expect(result.items.map((i) => i.id)).toEqual([
            "motion",
            "narration",
            "variety",
            "channel",
            "own",
            "host",
            "disclosure",
            "reused",
        ]);
    });

    it("starts the clock after the opening hook's lead-in, which counts as purposeful motion and a voice gap", () => {
        const words = "the keeper climbed the stairs every night";
        const p = project([6000], [{ ...voiced(words, 6000), shots: [shot("s1", { hook: { punch: "Why?" } })] }]);
        const withHook = shotTimeline(p);
        expect([withHook.leadInMs, withHook.lengthMs, withHook.shots[0]!.startMs]).toEqual([4000, 10000, 4000]);
        // The hook's own shot moves with purpose too, so the whole video does.
        const { result } = youtubeCheck(p, undefined, 0);
        expect(result.motionPct).toBe(100);
        // The voice starts 4 s in: a gap of 4 s, and the words end at 2.8 s into the scene, 3.2 s before its end.
        expect(result.voicePct).toBe(28);

        // A hook switched off gives no lead-in.
        const off = project(
            [6000],
            [{ ...voiced(words, 6000), shots: [shot("s1", { hook: { punch: "Why?", off: true } })] }],
        );
        expect(shotTimeline(off).leadInMs).toBe(0);
    });

    const scene = (extra: Partial<Scene> = {}) => ({ id: "sc", index: 0, narration: "", visualPrompt: "", ...extra });
    it.each<[string, Partial<Shot>, Partial<Scene>, string]>([
        ["a still picture", {}, {}, "still"],
        ["no picture", { visual: undefined }, {}, "still"],
        ["a blank path", { visual: picture(" ") }, {}, "still"],
        ["the host on", { visual: undefined }, { host: { on: true } }, "purpose"],
        ["a board scene", {}, { board: { on: true } }, "purpose"],
        ["a text card", { footage: "motion-graphic", visual: undefined }, {}, "purpose"],
        ["a chart", { footage: "chart", visual: undefined }, {}, "purpose"],
        ["figures", { footage: "figures" }, {}, "purpose"],
        ["the opening hook", { hook: { punch: "Why?" } }, {}, "purpose"],
        ["a video", { visual: picture("/c.mp4", { kind: "video" }) }, {}, "purpose"],
        ["a drawn picture", { visual: picture("/g.png", { source: "graphic" }) }, {}, "purpose"],
        ["a photo treatment", { photoTreatment: { kind: "polaroid" } }, {}, "purpose"],
        ["a treatment switched off", { photoTreatment: { kind: "polaroid", off: true } }, {}, "still"],
        ["marks", { marks: [{ kind: "circle" }] }, {}, "purpose"],
        ["no marks", { marks: [] }, {}, "still"],
        ["an atmosphere", { atmos: [{ kind: "rain" }] }, {}, "purpose"],
        ["an atmosphere record", { atmos: { kind: "rain" } as unknown as unknown[] }, {}, "purpose"],
        [
            "the user's keyed move",
            { animation: { kenBurns: { ...still, keys: [{ ms: 0 }], by: "user" } } },
            {},
            "purpose",
        ],
        [
            "the camera's keyed move",
            { animation: { kenBurns: { ...still, keys: [{ ms: 0 }], by: "camera" } } },
            {},
            "drift",
        ],
        ["a move aimed at a thing", { animation: { kenBurns: { ...still, aim: "the lamp" } } }, {}, "purpose"],
        ["a push", { animation: { kenBurns: { ...still, move: "push" } } }, {}, "purpose"],
        ["a pan", { animation: { kenBurns: { ...still, move: "pan" } } }, {}, "purpose"],
        ["a reveal", { animation: { kenBurns: { ...still, move: "reveal" } } }, {}, "purpose"],
        ["an across move", { animation: { kenBurns: { ...still, move: "across" } } }, {}, "still"],
        ["a zoom", { animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.07 } } }, {}, "drift"],
        [
            "a pan by x",
            { animation: { kenBurns: { enabled: true, startZoom: 1.1, endZoom: 1.1, startX: 0.2 } } },
            {},
            "drift",
        ],
        [
            "a zoom switched off",
            { animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1.07 } } },
            {},
            "still",
        ],
        [
            "an enabled move that stays put",
            { animation: { kenBurns: { enabled: true, startZoom: 1.1, endZoom: 1.1 } } },
            {},
            "still",
        ],
    ])("%s is %s", (_, extra, sceneExtra, motion) => {
        expect(shotMotion(scene(sceneExtra), shot("s", extra))).toBe(motion);
    });

    it("finds the stretches without purposeful motion, longest first, and words the item", () => {
        // 12 s still, 3 s with the host, 25 s still: 3 of 40 s move with purpose.
        const p = project([12000, 3000, 25000], [{}, { host: { on: true } }]);
        const motion = item(p, "motion");
        expect(motion).toEqual({
            id: "motion",
            title: "Motion",
            level: "warn",
            summary:
                "8% of the video has purposeful motion: the camera going to what is said, words and marks, atmosphere, figures, graphics, a host or clips. The longest stretch without it is 25 s. YouTube can treat still pictures with little change as a slideshow.",
            details: [
                "Scene 3, 0:15: 25 s of still pictures with only a plain move or none",
                "Scene 1, 0:00: 12 s of still pictures with only a plain move or none",
            ],
            fixes: ["camera", "marks", "atmosphere"],
        });
    });

    it.each([
        // purposeful share, longest stretch → level
        ["all purposeful", [3000, 3000], [true, true], "good"],
        ["70 % with a short stretch", [7000, 3000], [true, false], "good"],
        ["under 70 %", [6900, 3100], [true, false], "look"],
        ["a 10 s stretch", [30000, 10000], [true, false], "look"],
        ["under 40 %", [3900, 6100], [true, false], "warn"],
        ["a 20 s stretch over two scenes", [60000, 12000, 8000], [true, false, false], "warn"],
    ])("%s: %s", (_, lengths, purposeful, level) => {
        const p = project(
            lengths,
            purposeful.map((on) => (on ? { host: { on: true } } : {})),
        );
        expect(item(p, "motion").level).toBe(level);
    });

    it("a good motion item has no fixes, and without any stretch no longest-stretch sentence", () => {
        const m = item(project([3000], [{ host: { on: true } }]), "motion");
        expect(m.summary).toBe(
            "100% of the video has purposeful motion: the camera going to what is said, words and marks, atmosphere, figures, graphics, a host or clips.",
        );
        expect(m.fixes).toEqual([]);
    });
});

describe("narration", () => {
    it("lists unvoiced scenes, leaves silent scenes alone, and finds the long gaps", () => {
        const p = project(
            [3000, 3000, 20000, 3000, 3000],
            [
                voiced("one two three four five six seven", 3000),
                { narration: "" }, // neither voiced nor listed
                voiced("a b", 20000, 1000), // words end at 1.8 s, then 18.2 s of nothing
                { narration: "not yet spoken" },
                { narration: "nor this" },
            ],
        );
        const n = item(p, "narration");
        expect(n.level).toBe("warn");
        // Gaps of 4.2 s (under 5 s: not listed) and 24.2 s from 7.8 s to the end.
        expect(n.details).toEqual(["Not voiced yet: scenes 4 and 5", "0:08: 24 s with no voice"]);
    });

    it("measures the voice from timed words, or from the first word to the take's end", () => {
        // 10 s of words timed one by one: covered, and good.
        const timed = project([10000], [voiced(Array(25).fill("w").join(" "), 10000)]);
        const good = item(timed, "narration");
        expect([good.level, good.summary]).toEqual([
            "good",
            "The voice covers 100% of the video. A narrated video with its own commentary is what YouTube looks for.",
        ]);
        // Words that do not match the narration: one span from the first word's start to the take's end (4 s of 10).
        const loose = project(
            [10000],
            [{ narration: "one two three", durationMs: 10000, audio: { path: "/a.wav", durationMs: 4000 }, words: [] }],
        );
        const n = item(loose, "narration");
        expect([n.level, n.summary, n.details]).toEqual([
            "warn",
            "The voice covers 40% of the video. Long stretches of music over pictures read as low effort.",
            ["0:04: 6 s with no voice"],
        ]);
    });

    it.each([
        // a pause under 2 s is no gap; a gap of 5 s is long; 15 s warns
        ["a short pause", [1900], "good", 100],
        ["a 2 s pause", [2000], "good", 91],
        ["a 4 s pause", [4000], "look", 83],
        ["a 5 s pause", [5000], "look", 80],
        ["a 15 s pause", [15000], "warn", 57],
    ])("%s", (_, [pause], level, pct) => {
        // 10 s of words, then the pause, then 10 s more: two scenes back to back.
        const words = Array(25).fill("w").join(" ");
        const a = voiced(words, 10000 + pause!);
        const p = project([10000 + pause!, 10000], [a, voiced(words, 10000)]);
        const n = item(p, "narration");
        expect([n.level, youtubeCheck(p, undefined, 0).result.voicePct]).toEqual([level, pct]);
    });
});

describe("variety in the video", () => {
    const aiPictures = (n: number, extra: Partial<Scene>[] = []) =>
        project(
            Array.from({ length: n }, (_, i) => 2000 + 1500 * (i % 5)),
            extra,
        );

    it("notes that every shot is an AI picture only while motion is under 70 %", () => {
        const v = item(aiPictures(10), "variety");
        expect(v.level).toBe("look");
        expect(v.details).toEqual(["100% of shots are AI pictures; charts, maps, cards or clips would break it up"]);
        expect(v.summary).toBe("A video that looks the same shot after shot can read as made from a template.");
        expect(v.fixes).toEqual(["cuts"]);
        // Nine of ten scenes with the host: motion at 70 % or more, no note.
        const moving = aiPictures(
            10,
            Array.from({ length: 9 }, () => ({ host: { on: true } })),
        );
        expect(youtubeCheck(moving, undefined, 0).result.motionPct).toBeGreaterThanOrEqual(70);
        expect(item(moving, "variety").details).toEqual([]);
    });

    it("counts repeated pictures against a tenth of the pictures", () => {
        const same = (path: string): Partial<Scene> => ({ shots: [shot("x", { visual: picture(path) })] });
        // 12 pictures, one used twice: 1 extra use ≤ 1.2 → look.
        const once = aiPictures(12, [same("/a.png"), {}, same("/a.png")]);
        expect(item(once, "variety")).toMatchObject({
            level: "look",
            summary: "Repeats inside a video are one of the things YouTube's repetitive content rules look at.",
        });
        expect(item(once, "variety").details[0]).toBe("The same picture is used 2 times: scenes 1 and 3");
        // Three uses of one picture: 2 extra > 1.2 → warn; graphic pictures and cards are never counted.
        const thrice = aiPictures(12, [same("/a.png"), same("/a.png"), same("/a.png")]);
        expect(item(thrice, "variety").level).toBe("warn");
        const drawn = (path: string): Partial<Scene> => ({
            shots: [shot("x", { visual: picture(path, { source: "graphic" }) })],
        });
        expect(item(aiPictures(3, [drawn("/g.png"), drawn("/g.png")]), "variety").level).toBe("good");
    });

    it("notes even shot lengths from eight shots on", () => {
        const even = project(Array(8).fill(3000), Array(8).fill({ host: { on: true } }));
        expect(item(even, "variety").details).toEqual([
            "Most shots are about 3 s long; varying the lengths reads as edited",
        ]);
        expect(item(project(Array(7).fill(3000)), "variety")).toMatchObject({
            level: "good",
            summary: "7 shots, no picture used twice, and the shot lengths vary.",
            fixes: [],
        });
    });
});

describe("variety against the channel", () => {
    it.each<[string[] | undefined, string, string, string[]]>([
        [
            undefined,
            "good",
            "No earlier export to compare with yet. Each export is remembered, so the next video is compared with this one.",
            [],
        ],
        [[], "good", "This video looks different from the last one you exported.", []],
        [
            ["music"],
            "look",
            "It repeats the music of the last video you exported. Videos that all look the same can count as mass-produced.",
            [],
        ],
        [
            ["colour look", "music", "cut style"],
            "warn",
            "It repeats the colour look, music and cut style of the last video you exported. Videos that all look the same can count as mass-produced.",
            ["cuts"],
        ],
    ])("repeats %j", (repeats, level, summary, fixes) => {
        expect(item(project([3000]), "channel", repeats)).toMatchObject({ level, summary, fixes });
    });
});

describe("the user's own input", () => {
    const base = "The script is yours.";
    it.each<[string, Partial<Project>, Partial<Shot>[], string]>([
        [
            "nothing of their own",
            {},
            [],
            `${base} Your own voice, a clip or photo of your own, or shots you set by hand make it more clearly yours, which YouTube looks for.`,
        ],
        [
            "a recording, an upload and shots set by hand",
            { scriptSource: "voiceover" },
            [
                { visual: picture("/u.png", { source: "upload" }) },
                { transitionBy: "user" },
                { animation: { kenBurns: { ...still, by: "user" } } },
            ],
            `${base} Also yours: your own recording, 1 picture or clip of your own and 2 shots you set by hand.`,
        ],
        [
            "a cloned voice and two uploads",
            { voice: { ...newProject(clock).voice, provider: "musaclone" } },
            [{ visual: picture("/u.png", { source: "upload" }) }, { visual: picture("/v.mp4", { source: "upload" }) }],
            `${base} Also yours: your cloned voice and 2 pictures or clips of your own.`,
        ],
    ])("%s", (_, extra, shots, summary) => {
        const p = project(
            shots.map(() => 3000),
            shots.map((s, i) => ({ shots: [shot(`s${i}`, s)] })),
            extra,
        );
        expect(item(p, "own")).toMatchObject({ level: "good", summary });
    });
});

describe("a host giving advice", () => {
    it.each([
        ["You should invest in bitcoin now.", "money"],
        ["Make sure you see a doctor.", "health"],
        ["I recommend a good lawyer.", "law"],
        ["Don't vote for the party.", "politics"],
        ["You shouldn't skip the dose.", "health"],
        ["Bitcoin rose in 2017.", undefined], // a topic without advice
        ["You should see the sea.", undefined], // advice without a topic
        ["The doctor's lawsuit shocked the town.", undefined],
        ["YOU MUST TAKE THE PILLS.", "health"],
        ["You should cut your taxes and your diet.", "health"], // health is tried first
        ["You should sue the landlord.", "law"],
        ["Youshould invest.", undefined], // whole words only
    ])("%j gives %s advice", (sentence, topic) => {
        expect(adviceTopic(sentence)).toBe(topic);
    });

    it("records each hosted scene's first advising sentence, once per scene", () => {
        const hosted = (narration: string, on = true): Partial<Scene> => ({ narration, host: { on } });
        const p = project(
            [3000, 3000, 3000, 3000],
            [
                hosted("Prices rose. You should invest in bitcoin now. You must see a doctor."),
                hosted("Stocks fell! Vote for the candidate today."),
                hosted("You should invest in stocks.", false),
                hosted("The court met। You have to sue them."),
            ],
        );
        expect(item(p, "host")).toEqual({
            id: "host",
            title: "AI host on a sensitive topic",
            level: "warn",
            summary:
                "The talking host tells the viewer what to do about money, politics and law. YouTube is strict about AI presenters giving advice on these. Take the host off those lines, or word them as information with a source.",
            details: ["Scene 1: money advice", "Scene 2: politics advice", "Scene 4: law advice"],
            fixes: ["host-off"],
            scenes: [1, 2, 4],
        });
        expect(item(project([3000], [hosted("Bitcoin rose.")]), "host").summary).toBe(
            "The host never gives the viewer advice on health, money, law or politics.",
        );
        expect(item(project([3000]), "host").summary).toBe("No talking host in this video.");
    });
});

describe("AI disclosure", () => {
    const people = (n: number, extra: Partial<Shot> = {}): Partial<Scene>[] =>
        Array.from({ length: n }, (_, i) => ({
            shots: [shot(`s${i}`, { visualPrompt: "an old man fishing", ...extra })],
        }));

    it.each<[string, Partial<Project>, Partial<Shot>, string, string]>([
        [
            "a watercolour look",
            {},
            {},
            "good",
            "The AI pictures are not photoreal, so they do not need the disclosure box.",
        ],
        ["a realistic catalogue style", { imageStyle: "realistic" }, {}, "look", "1 photoreal"],
        ["a cinematic style id", { imageStyle: "my-cinematic-2" }, {}, "look", "1 photoreal"],
        [
            "a custom style asking for photographs",
            { imageStyle: "c", customStyle: { id: "c", label: "Mine", prompt: "35 mm Film Still, grainy" } },
            {},
            "look",
            "1 photoreal",
        ],
        [
            "a custom painted style with a realistic word in its id",
            {
                imageStyle: "my-realistic-oils",
                customStyle: { id: "my-realistic-oils", label: "Mine", prompt: "oil painting, photos-free" },
            },
            {},
            "good",
            "The AI pictures are not photoreal",
        ],
        [
            "a realistic style with a painted custom style left over from before",
            { imageStyle: "realistic", customStyle: { id: "c", label: "Mine", prompt: "oil painting" } },
            {},
            "look",
            "1 photoreal",
        ],
        [
            "a watercolour style with a photo custom style left over from before",
            { imageStyle: "watercolor", customStyle: { id: "c", label: "Mine", prompt: "a photograph" } },
            {},
            "good",
            "The AI pictures are not photoreal",
        ],
        [
            "a lighthouse",
            { imageStyle: "realistic" },
            { visualPrompt: "a lighthouse" },
            "good",
            "No photoreal AI pictures of people.",
        ],
        [
            "a cast character",
            { imageStyle: "realistic" },
            { visualPrompt: "a lighthouse", characterIds: ["c1"] },
            "look",
            "1 photoreal",
        ],
        [
            "a stock photo",
            { imageStyle: "realistic" },
            { visual: picture("/s.jpg", { source: "pexels" }) },
            "good",
            "No photoreal",
        ],
        ["a chart", { imageStyle: "realistic" }, { footage: "chart" }, "good", "No photoreal"],
    ])("%s", (_, extra, shotExtra, level, start) => {
        const d = item(project([3000], people(1, shotExtra), extra), "disclosure");
        expect(d.level).toBe(level);
        expect(d.summary.startsWith(start)).toBe(true);
    });

    it("names the scenes, at most twelve", () => {
        const d = item(project(Array(14).fill(1500), people(14), { imageStyle: "realistic" }), "disclosure");
        expect(d.summary).toBe(
            '14 photoreal AI pictures of people. When you upload, tick "Altered or synthetic content" under Details, so viewers are told the people are not real.',
        );
        expect(d.details).toEqual(["In scenes 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 12…"]);
        expect(item(project([3000], people(1), { imageStyle: "realistic" }), "disclosure").details).toEqual([
            "In scene 1",
        ]);
    });
});

describe("credits and reused material", () => {
    it.each([
        ["CC BY-SA 4.0", true],
        ["CC BY 2.0", true],
        ["cc-by", true],
        ["CC BY-NC", true],
        ["Pexels License", false],
        ["Pixabay Content License", false],
        ["CC0", false],
        ["Public Domain Mark 1.0", false],
        ["", true],
        ["   ", true],
        ["Some archive's terms", true],
        ["ccby", true], // not a known free licence either
    ])("%j asks for a credit: %s", (license, required) => {
        expect(creditRequired(license)).toBe(required);
    });

    const credited = (attribution: string, license: string, sourceUrl = "", path = `/p/${attribution}.jpg`) => ({
        shots: [shot("x", { visual: picture(path, { source: "wikimedia", attribution, license, sourceUrl }) })],
    });

    it("joins equal attributions into one line, sorts them and writes the credits", () => {
        const p = project(
            [3000, 3000, 3000, 3000, 3000, 3000],
            [
                credited("Photo by Ann on Pexels", "Pexels License", "https://pexels.test/1"),
                credited("  Jane Doe / Wikimedia  ", "CC BY-SA 4.0", "https://commons.test/j", "/p/j1.jpg"),
                credited("Jane Doe / Wikimedia", "CC BY 2.0", "", "/p/j2.jpg"),
                credited("Archive scan", ""),
                credited("   ", "CC BY 2.0"),
                credited("Photo by Ann on Pexels", "Pexels License", "", "/p/ann2.jpg"),
            ],
        );
        const lines = creditLines(shotTimeline(p));
        expect(lines).toEqual([
            {
                line: "Jane Doe / Wikimedia",
                license: "CC BY-SA 4.0",
                sourceUrl: "https://commons.test/j",
                uses: 2,
                required: true,
            },
            { line: "Archive scan", license: "", sourceUrl: "", uses: 1, required: true },
            {
                line: "Photo by Ann on Pexels",
                license: "Pexels License",
                sourceUrl: "https://pexels.test/1",
                uses: 2,
                required: false,
            },
        ]);
        expect(creditsText(lines)).toBe(
            [
                "Jane Doe / Wikimedia — CC BY-SA 4.0 (https://commons.test/j)",
                "Archive scan",
                "Photo by Ann on Pexels — Pexels License (https://pexels.test/1)",
            ].join("\n"),
        );
        expect(creditsBox(lines)).toEqual({
            heading: "2 of these must be credited",
            text: "This footage is free to use on the condition that its source is named. Paste these into the video's description.",
            rows: [
                { line: "Jane Doe / Wikimedia — CC BY-SA 4.0 ×2", required: true },
                { line: "Archive scan", required: true },
                { line: "Photo by Ann on Pexels — Pexels License ×2", required: false },
            ],
        });
        expect(item(p, "reused")).toMatchObject({
            level: "look",
            summary: "2 sources must be credited in the video's description: their licence asks for it.",
            fixes: ["credits"],
        });
    });

    it("has nothing to credit, or only free footage", () => {
        expect(item(project([3000]), "reused")).toMatchObject({
            level: "good",
            summary: "No stock or archive footage that needs a credit.",
            fixes: [],
        });
        expect(creditsBox([])).toBeUndefined();
        const free = project([3000], [credited("Photo by Ann on Pexels", "Pexels License")]);
        expect(item(free, "reused")).toMatchObject({
            level: "good",
            summary: "1 source of stock or archive footage, none needing a credit. You can still name them.",
            fixes: ["credits"],
        });
        expect(creditsBox(creditLines(shotTimeline(free)))?.heading).toBe("Credits for this video");
    });
});

describe("the report, chips and the export's lists", () => {
    const p = project([12000, 3000], [{}, { narration: "You should buy stocks today.", host: { on: true } }], {
        title: "",
        imageStyle: "realistic",
    });
    const { result } = youtubeCheck(p, ["music"], 1_700_000_000_000);

    it("writes the report", () => {
        expect(reportText(p.title, result, () => "15/12/2026, 09:30:00")).toBe(
            [
                "YouTube check: Untitled",
                "Checked 15/12/2026, 09:30:00 · 15 s long",
                "What YouTube's rules look at, and how this video measures up. YouTube makes the decision; this is not a guarantee.",
                "",
                "Motion: Warning",
                "  20% of the video has purposeful motion: the camera going to what is said, words and marks, atmosphere, figures, graphics, a host or clips. The longest stretch without it is 12 s. YouTube can treat still pictures with little change as a slideshow.",
                "  - Scene 1, 0:00: 12 s of still pictures with only a plain move or none",
                "Narration: Warning",
                "  The voice covers 0% of the video. Long stretches of music over pictures read as low effort.",
                "  - Not voiced yet: scene 2",
                "  - 0:00: 15 s with no voice",
                "Variety in this video: OK",
                "  2 shots, no picture used twice, and the shot lengths vary.",
                "Variety against your channel: Worth a look",
                "  It repeats the music of the last video you exported. Videos that all look the same can count as mass-produced.",
                "Your own input: OK",
                "  The script is yours. Your own voice, a clip or photo of your own, or shots you set by hand make it more clearly yours, which YouTube looks for.",
                "AI host on a sensitive topic: Warning",
                "  The talking host tells the viewer what to do about money. YouTube is strict about AI presenters giving advice on these. Take the host off those lines, or word them as information with a source.",
                "  - Scene 2: money advice",
                "AI disclosure: OK",
                "  No photoreal AI pictures of people.",
                "Reused material: OK",
                "  No stock or archive footage that needs a credit.",
            ].join("\n"),
        );
    });

    it("shows the chips and the warnings before upload", () => {
        expect(checkChips(result)).toEqual(["Motion 20%", "Voice 0%", "3 warnings", "1 worth a look"]);
        expect(beforeUpload(result).map((l) => l.split(":")[0])).toEqual([
            "Motion",
            "Narration",
            "AI host on a sensitive topic",
        ]);
        const calm = { ...result, items: result.items.map((i) => ({ ...i, level: "good" as const })) };
        expect(checkChips(calm)).toEqual(["Motion 20%", "Voice 0%", "Nothing to look at"]);
        expect(beforeUpload(calm)).toEqual([]);
        // The disclosure shows before upload as soon as it is worth a look.
        const disclose = {
            ...calm,
            items: calm.items.map((i) =>
                i.id === "disclosure" ? { ...i, level: "look" as const, summary: "Tick it." } : i,
            ),
        };
        expect(beforeUpload(disclose)).toEqual(["AI disclosure: Tick it."]);
    });

    it("counts a stored check as changed only by its items or length", () => {
        expect(checkChanged(undefined, result)).toBe(true);
        expect(checkChanged({ ...result, at: 1 }, result)).toBe(false);
        expect(checkChanged({ ...result, durationMs: 1 }, result)).toBe(true);
        expect(checkChanged({ ...result, items: result.items.slice(1) }, result)).toBe(true);
    });
});
