import { describe, expect, it, vi } from "vitest";
import { newProject, newScene, type Project } from "../../project/document";
import { GENRE_LOOKS } from "./genreLooks";
import {
    bibleForPrompt,
    bibleHash,
    bibleNotes,
    castFromBible,
    cyrb53,
    ensureStoryBible,
    readBible,
    sceneEra,
    sceneNote,
    sequenceCards,
    type StoryBible,
} from "./storyBible";

const NARRATIONS = [
    "The harbour woke before dawn.",
    "Captain Ives checked the ropes twice.",
    "A storm rolled in from the west.",
    "The crew fought the sails all night.",
    "By morning the mast had snapped.",
    "They drifted for nine days.",
    "Land at last, said Ives.",
    "The harbour welcomed them home.",
];

const base = {
    logline: "A crew survives a storm",
    locations: [{ id: "L1", name: "Harbour", desc: "stone quay, fishing boats" }],
    sequences: [{ from: 1, to: 8, beat: "setup" }],
};

const read = (answer: unknown, characters = false) => readBible(answer, NARRATIONS, { characters });

describe("readBible", () => {
    it("refuses what is not a bible, with the exact reasons", () => {
        expect(read("text")).toEqual({ dropped: ["the answer was not a bible"] });
        expect(readBible(base, [], { characters: false })).toEqual({ dropped: ["the answer was not a bible"] });
        expect(read({ tone: "calm", sequences: [{ from: 3, to: 2 }] })).toEqual({
            dropped: ["1 sequence outside the script or overlapping", "it had no logline, places or sequences"],
        });
    });

    it("keeps the first of overlapping sequences and fills the rest of the script", () => {
        const r = read({
            ...base,
            sequences: [
                { from: 4, to: 8 },
                { from: 1, to: 5, beat: "rising", where: "l1" },
            ],
        });
        expect(r.dropped).toEqual(["1 sequence outside the script or overlapping"]);
        expect(r.bible!.sequences.map((s) => [s.from, s.to, s.beat, s.where])).toEqual([
            [1, 5, "rising", "L1"],
            [6, 8, "", ""],
        ]);
        const gaps = read({
            ...base,
            sequences: [
                { from: "2", to: "3", beat: "twist" },
                { from: 6, to: 7 },
                { from: 9, to: 9 },
            ],
        });
        expect(gaps.bible!.sequences.map((s) => [s.from, s.to, s.beat])).toEqual([
            [2, 3, ""],
            [4, 5, ""],
            [6, 7, ""],
            [8, 8, ""],
        ]);
        expect(gaps.dropped).toEqual(["1 sequence outside the script or overlapping"]);
    });

    it("checks ids, required texts and the narrator", () => {
        const r = read(
            {
                ...base,
                locations: [
                    { id: "l7", name: "  The   quay ", desc: "wet stones" },
                    { id: "L7", name: "Again", desc: "ignored" },
                    { id: "L8", name: "No look" },
                    { id: "X1", desc: "bad id" },
                    { id: "L1234", desc: "too many digits" },
                    { id: "L9", desc: "unnamed" },
                ],
                characters: [
                    { id: "c1", name: "Captain Ives", desc: "grey beard" },
                    { id: "C2", name: "The Narrator", desc: "unseen" },
                    { id: "C3", desc: "no name" },
                ],
            },
            true,
        );
        expect(r.bible!.locations).toEqual([
            { id: "L7", name: "The quay", desc: "wet stones" },
            { id: "L9", name: "L9", desc: "unnamed" },
        ]);
        expect(r.bible!.characters).toEqual([{ id: "C1", name: "Captain Ives", desc: "grey beard" }]);
        expect(read({ ...base, characters: [{ id: "C1", name: "Ives" }] }).bible!.characters).toEqual([]);
    });

    it("keeps only chapters and hooks the narration says, and cuts texts to their limits", () => {
        const r = read({
            ...base,
            logline: "word ".repeat(60),
            chapters: [
                { from: 3, title: "A storm rolled in" },
                { from: 3, title: "the west" },
                { from: 5, title: "The mast broke" },
                { from: 1, title: "harbour  woke" },
            ],
            hooks: [
                { n: 7, quote: "Land at last", why: "relief" },
                { n: 2, quote: "checked the sails" },
            ],
            scenes: [
                { n: 3, role: "reveal", show: { kind: "map", what: "the storm's path" } },
                { n: 3, role: "climax", show: { kind: "chart", what: "second" } },
                { n: 9, role: "outro", show: { kind: "map", what: "out of range" } },
                { n: 1, role: "opening", show: { kind: "poster", what: "unknown kind" } },
            ],
        });
        expect(r.bible!.logline.split(" ")).toHaveLength(40);
        expect(r.bible!.chapters).toEqual([
            { from: 1, title: "harbour woke" },
            { from: 3, title: "A storm rolled in" },
        ]);
        expect(r.bible!.hooks).toEqual([{ n: 7, quote: "Land at last", why: "relief" }]);
        expect(r.bible!.shows).toEqual([{ n: 3, kind: "map", what: "the storm's path" }]);
        expect(r.bible!.roles).toEqual([
            { n: 1, role: "opening" },
            { n: 3, role: "reveal" },
        ]);
        expect(r.dropped).toEqual([
            "1 chapter title not quoted from the narration",
            "1 hook not quoted from the narration",
        ]);
    });

    it("takes the genre look over the model's", () => {
        const look = GENRE_LOOKS.find((l) => l.id === "crime-comic-2d")!;
        const r = readBible({ ...base, look: { palette: "pink" } }, NARRATIONS, { characters: false, look });
        expect(r.bible!.look).toEqual({
            palette: look.palette,
            lighting: look.lighting,
            texture: `${look.camera}; ${look.mood}`,
        });
        expect(GENRE_LOOKS).toHaveLength(36);
    });
});

describe("hashing", () => {
    it("is the cyrb53 hash and changes with one word", () => {
        expect(cyrb53("a")).toBe(7929297801672961);
        expect(cyrb53("revenge")).toBe(4051478007546757);
        const h = bibleHash(NARRATIONS, false);
        expect(h).toMatch(/^[0-9a-z]+\.e$/);
        expect(bibleHash(NARRATIONS, true)).toBe(h.replace(".e", ".c.e"));
        expect(
            bibleHash(
                NARRATIONS.map((n) => `  ${n.replace(/ /g, "   ")} `),
                false,
            ),
        ).toBe(h);
        expect(bibleHash(["The harbour slept before dawn.", ...NARRATIONS.slice(1)], false)).not.toBe(h);
    });
});

function project(): Project {
    const clock = { now: () => 1000, random: () => 0.5 };
    const p = newProject(clock);
    p.scenes = NARRATIONS.map((n, i) => newScene(n, n, i, clock));
    return p;
}

describe("ensureStoryBible", () => {
    it("reads once per narration and again after one word changed", async () => {
        const storyBible = vi.fn(async (_req: Record<string, unknown>) => ({ bible: base, calls: 2, usage: {} }));
        const deps = { storyBible, memory: new Map() };
        const p = project();
        const first = await ensureStoryBible(deps, p, false);
        expect(first.fresh).toBe(true);
        expect(bibleNotes(first)).toEqual(["Story Bible read in 2 requests: 1 place, 0 characters, 1 sequence."]);
        expect((await ensureStoryBible(deps, p, false)).fresh).toBe(false);
        expect(
            (await ensureStoryBible(deps, { ...p, storyBible: first.bible, storyBibleHash: first.hash }, false)).fresh,
        ).toBe(false);
        expect(storyBible).toHaveBeenCalledTimes(1);
        const changed = {
            ...p,
            scenes: p.scenes.map((s, i) => (i === 4 ? { ...s, narration: "By noon the mast had snapped." } : s)),
        };
        await ensureStoryBible(deps, changed, false);
        expect(storyBible).toHaveBeenCalledTimes(2);
        expect(storyBible.mock.calls[0]![0]).toMatchObject({
            scenes: NARRATIONS,
            look: "",
            characters: false,
            cast: [],
        });
    });

    it("raises the dropped reasons when the answer does not hold up", async () => {
        const deps = { storyBible: async () => ({ bible: { tone: "x" } }), memory: new Map() };
        await expect(ensureStoryBible(deps, project(), false)).rejects.toThrow(
            "it had no logline, places or sequences",
        );
    });
});

const bible = (): StoryBible =>
    read(
        {
            ...base,
            era: "1820s New England.",
            locations: [{ id: "L1", name: "Harbour", desc: "stone quay" }],
            characters: [{ id: "C1", name: "Ives", desc: "grey beard" }],
            sequences: [
                { from: 1, to: 2, beat: "setup", where: "L1", time: "dawn", mood: "quiet", mix: "boats, ropes" },
                { from: 3, to: 5, beat: "climax", time: "today" },
            ],
            scenes: [{ n: 3, show: { kind: "map", what: "the storm's path" } }],
            hooks: [{ n: 7, quote: "Land at last" }],
        },
        true,
    ).bible!;

describe("pieces for the director", () => {
    it("writes the prompt JSON, notes, cards and era", () => {
        const b = bible();
        expect(JSON.parse(bibleForPrompt(b, true, false))).toEqual({
            logline: "A crew survives a storm",
            tone: "",
            era: "1820s New England.",
            locations: [{ id: "L1", name: "Harbour" }],
            characters: [{ id: "C1", name: "Ives", desc: "grey beard" }],
            hooks: [{ scene: 7, quote: "Land at last" }],
        });
        expect(JSON.parse(bibleForPrompt(b, false, true)).locations[0].desc).toBe("stone quay");
        expect([3, 4, 8].map((n) => sceneNote(b, n, NARRATIONS[n - 1]!, n === 8))).toEqual([
            "map: the storm's path",
            undefined,
            "card: The harbour welcomed them home.",
        ]);
        expect(sequenceCards(b, [1, 2, 3, 5, 6])).toEqual([
            {
                from: 0,
                to: 1,
                card: "scenes 1-2; the setup; at L1 (Harbour); time: dawn; mood: quiet; subjects for its pictures: boats, ropes",
            },
            { from: 2, to: 2, card: "scenes 3-3; the climax; time: today" },
            { from: 3, to: 3, card: "scenes 5-5; the climax; time: today" },
            { from: 4, to: 4, card: "scenes 6-6" },
        ]);
        expect(sceneEra(b, 1, NARRATIONS[0]!)).toBe("1820s New England");
        expect(sceneEra(b, 3, NARRATIONS[2]!)).toBeUndefined();
        expect(sceneEra(b, 6, "Nowadays the port is quiet.")).toBeUndefined();
        expect(sceneEra({ ...b, era: "the near future" }, 1, "x")).toBeUndefined();
    });

    it("merges the bible's characters into the cast", () => {
        const b = bible();
        expect(castFromBible({ consistency: false, cast: [] }, b)).toBeUndefined();
        expect(castFromBible({ consistency: true, cast: [] }, b)).toEqual([
            { id: "cast_bible_c1", name: "Ives", description: "grey beard", images: [], bibleId: "C1" },
        ]);
        expect(
            castFromBible(
                { consistency: true, cast: [{ id: "cast_1", name: "ives", description: "", images: ["a.png"] }] },
                b,
            ),
        ).toEqual([{ id: "cast_1", name: "ives", description: "grey beard", images: ["a.png"], bibleId: "C1" }]);
        const done = [{ id: "cast_1", name: "Ives", description: "tall", images: [], bibleId: "C1" }];
        expect(castFromBible({ consistency: true, cast: done }, b)).toBeUndefined();
    });
});
