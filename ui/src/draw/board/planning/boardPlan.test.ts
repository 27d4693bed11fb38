import { describe, expect, it } from "vitest";
import type { Scene, Shot } from "../../../project/document";
import { boardPlan, itemStarts, placeItems } from "./boardPlan";
import { boardItems, type RawItem } from "./boardItems";
import { captionBand, hostArea } from "./areas";
import { boardTextProblems, isBrokenText, writingTime } from "./boardText";

const PROJECT = { sourceMode: "ai-director" as const, director: {} as never };

/** A board scene whose words are spoken every `stepMs`, with shots at the given words. */
function board(narration: string, shots: Partial<Shot>[], stepMs = 400, lengthMs?: number): Scene {
    const ws = narration.split(/\s+/u).filter(Boolean);
    const words = ws.map((word, i) => ({ word, startMs: i * stepMs, endMs: i * stepMs + stepMs - 50 }));
    return {
        id: "s1",
        index: 0,
        narration,
        visualPrompt: "",
        words,
        audio: { path: "a.mp3", durationMs: lengthMs ?? ws.length * stepMs + 600 },
        board: { on: true },
        shots: shots.map((s, i) => ({ id: `k${i}`, footage: "ai-image", visualPrompt: "", weight: 1, ...s })),
    };
}

const pic = (fromWord: number, extra: Partial<Shot> = {}): Partial<Shot> => ({
    fromWord,
    visual: { kind: "image", source: "ai", path: `p${fromWord}.png` },
    ...extra,
});
const txt = (fromWord: number, text: string, extra: Record<string, unknown> = {}): Partial<Shot> => ({
    fromWord,
    wb: { kind: "text", text, ...extra },
});

describe("board texts", () => {
    it.each([
        ["the end of the", true],
        ["a cup of", true],
        ["well-known idea", true],
        ["ends with a dash —", true],
        ["of mice and men", true],
        ["is growing fast", true],
        ["rivers feed the sea", false],
        ["پانی کا", true],
        ["ہے بہت اچھا", true],
        ["ذهب إلى", true],
        ["بيت كبير", false],
    ])("%s broken: %s", (text, broken) => expect(isBrokenText(text)).toBe(broken));

    it("names figures not said, broken phrases and unknown icons", () => {
        const narration = "In 1990 the town had 400 people.";
        expect(boardTextProblems({ kind: "text", text: "400 people in 1990" }, narration)).toEqual([]);
        expect(boardTextProblems({ kind: "text", text: "500 people, 1991" }, narration)).toEqual([
            '"500, 1991" isn\'t a figure said on this board.',
        ]);
        expect(boardTextProblems({ kind: "text", text: "the town of" }, narration)).toEqual([
            '"the town of" breaks off mid-phrase.',
        ]);
        expect(boardTextProblems({ kind: "icon", icon: "no-such-icon" }, narration)).toEqual([
            '"no-such-icon" isn\'t in the icon set.',
        ]);
    });

    it("writes in 0.25 s plus 0.085 s per character", () => {
        expect(writingTime("ab cd")).toBeCloseTo(0.25 + 0.085 * 4);
    });
});

describe("board items", () => {
    it("replaces a text ending with the by a phrase of the shot's words", () => {
        const scene = board("The old bridge fell into the river during the storm.", [
            txt(0, "The old bridge fell into the"),
        ]);
        const [item] = boardItems(scene, PROJECT);
        expect(item!.kind).toBe("text");
        expect(item!.text).not.toBe("The old bridge fell into the");
        expect(isBrokenText(item!.text!)).toBe(false);
        expect(scene.narration.toLowerCase()).toContain(item!.text!.toLowerCase());
    });

    it.each([
        ["a picture without its picture becomes a text", [{ fromWord: 0 }], ["text"]],
        ["an unknown icon is left off", [pic(0), { fromWord: 3, wb: { kind: "icon", icon: "zzz" } }], ["picture"]],
        [
            "a known icon is kept",
            [pic(0), { fromWord: 3, wb: { kind: "icon", icon: "lightbulb" } }],
            ["picture", "icon"],
        ],
        ["a text with a figure not said is left off", [pic(0), txt(3, "500 ships")], ["picture"]],
        [
            "a chart of two points is drawn",
            [
                {
                    fromWord: 0,
                    footage: "chart",
                    chart: {
                        kind: "bar",
                        points: [
                            { label: "A", value: 3 },
                            { label: "B", value: 4 },
                        ],
                    },
                },
            ],
            ["chart"],
        ],
        [
            "a counter is no board chart",
            [
                {
                    fromWord: 0,
                    footage: "chart",
                    chart: {
                        kind: "counter",
                        points: [
                            { label: "A", value: 3 },
                            { label: "B", value: 4 },
                        ],
                    },
                },
            ],
            ["text"],
        ],
    ] as const)("%s", (_, shots, kinds) => {
        const scene = board(
            "Bright ideas travel far when people share them with friends.",
            shots as unknown as Partial<Shot>[],
        );
        expect(boardItems(scene, PROJECT).map((i) => i.kind)).toEqual(kinds);
    });
});

const raw = (kind: RawItem["kind"], start: number, extra: Partial<RawItem> = {}): RawItem => ({
    id: `${kind}${start}`,
    kind,
    start,
    shift: 0,
    wait: 0,
    share: false,
    ...(kind === "text" ? { text: "short words" } : {}),
    ...extra,
});

describe("board starts", () => {
    it.each([
        ["first item no earlier than 0.3 s", [raw("picture", 0)], 10, [0.3]],
        [
            "0.15 s before its words, moved by shift",
            [raw("picture", 0), raw("picture", 2, { shift: 1 })],
            10,
            [0.3, 2.85],
        ],
        ["never later than L - 0.9", [raw("picture", 0), raw("picture", 9.9)], 10, [0.3, 9.1]],
        [
            "a shared text waits 1.8 s after its picture when the next allows",
            [raw("picture", 0), raw("text", 0.5, { share: true }), raw("picture", 8)],
            10,
            [0.3, 2.1, 7.85],
        ],
        [
            "wait pushes every later start",
            [raw("picture", 0, { drawTime: 1, wait: 2 }), raw("picture", 2), raw("picture", 4)],
            20,
            [0.3, 0.3 + 1 + 2.6 + 2, 0.3 + 1 + 2.6 + 2 + 2],
        ],
    ] as const)("%s", (_, items, L, want) => {
        const got = itemStarts(items as unknown as RawItem[], L, {});
        want.forEach((w, i) => expect(got[i]).toBeCloseTo(w, 5));
    });
});

describe("board pages and slots", () => {
    const slots = (items: RawItem[], camera: string, at?: number[]) =>
        placeItems(items, at ?? items.map((i) => i.start), { camera }).map((p) => `${p.page}:${p.slot}`);

    it.each([
        [
            "three short texts, no pictures, camera page",
            [raw("text", 0), raw("text", 3), raw("text", 6)],
            "page",
            ["1:a", "1:b", "1:c"],
        ],
        ["one picture alone", [raw("picture", 0)], "one", ["1:hero"]],
        ["one text alone", [raw("text", 0)], "one", ["1:center"]],
        ["a short text then a picture", [raw("text", 0), raw("picture", 1)], "one", ["1:title", "1:center"]],
        [
            "a picture and its shared note",
            [raw("picture", 0), raw("text", 3, { share: true })],
            "one",
            ["1:over", "1:under"],
        ],
        [
            "two shared pictures with a note",
            [raw("picture", 0), raw("picture", 3, { share: true }), raw("text", 5, { share: true })],
            "one",
            ["1:left", "1:right", "1:rightCap"],
        ],
        ["pictures far apart take pages", [raw("picture", 0), raw("picture", 4)], "one", ["1:hero", "2:hero"]],
        [
            "a long text stands alone",
            [raw("picture", 0), raw("text", 1, { text: "one two three four five six seven" })],
            "page",
            ["1:hero", "2:center"],
        ],
        ["own page and slot win", [raw("picture", 0, { ownPage: 4, ownSlot: "left" })], "one", ["4:left"]],
    ] as const)("%s", (_, items, camera, want) => expect(slots(items as unknown as RawItem[], camera)).toEqual(want));
});

describe("board plan", () => {
    it("squeezes a 4 s picture's colouring before a 1 s text, drawing at least 0.6 s", () => {
        const scene = board(
            "one two three four five six seven eight nine ten",
            [pic(0), txt(8, "nine ten")],
            500,
            5000,
        );
        const [p, t] = boardPlan(scene, PROJECT, { notes: "off" });
        expect(p!.draw).toBeGreaterThanOrEqual(0.6);
        expect(p!.colourDur).toBeGreaterThanOrEqual(0.6);
        expect(p!.colourDur).toBeLessThan(2.6);
        expect(p!.at + p!.draw + p!.colourDur).toBeLessThanOrEqual(t!.at);
    });

    it("writes a short note under a picture and one corner icon, shortening the picture to fit", () => {
        const narration = "A rocket climbs past 400 clouds into the quiet dark sky above us all tonight";
        const scene = board(narration, [pic(0), pic(13)], 600);
        const plan = boardPlan(scene, PROJECT, {});
        const note = plan.find((i) => i.id === "k0~note");
        expect(note).toMatchObject({ kind: "text", note: true, page: plan[0]!.page });
        expect(note!.text!.split(" ").length).toBeLessThanOrEqual(4);
        const icons = plan.filter((i) => i.id.endsWith("~icon"));
        expect(icons.length).toBeLessThanOrEqual(1);
        const next = plan.find((i) => i.id === "k1")!;
        for (const added of plan.filter((i) => i.note))
            expect(added.at + added.draw).toBeLessThanOrEqual(next.at + 1e-9);
    });

    it("gives a picture that had no room for its note one later on its page, after the thing that followed it", () => {
        const narration =
            "Farmers grow golden wheat near rivers. Floods leave rich mud behind, every single spring season, and the young green fields grow tall again by the summer months when the farmers come back to cut the wheat and carry it home";
        const scene = board(narration, [pic(0), pic(3, { wb: { share: true } })], 400);
        const plan = boardPlan(scene, PROJECT, {});
        const [first, second] = [plan.find((i) => i.id === "k0")!, plan.find((i) => i.id === "k1")!];
        expect([first.slot, second.slot]).toEqual(["left", "right"]);
        const late = plan.find((i) => i.id === "k0~note");
        expect(late).toMatchObject({ kind: "text", slot: "leftCap", page: first.page, note: true });
        expect(late!.text).toBe("grow golden");
        // Written once the second picture and anything drawn after it are done, and before the board ends.
        const before = plan.slice(0, plan.indexOf(late!));
        for (const it of before) expect(late!.at).toBeGreaterThanOrEqual(it.at + it.draw + it.colourDur - 1e-9);
        expect(late!.at + late!.draw).toBeLessThanOrEqual(scene.audio!.durationMs / 1000 - 0.6 + 1e-9);
    });

    it("adds nothing with notes off or without word timings", () => {
        const scene = board("A rocket climbs past the clouds into the quiet dark sky above", [pic(0), pic(10)], 600);
        expect(boardPlan(scene, PROJECT, { notes: "off" }).some((i) => i.note)).toBe(false);
        expect(boardPlan({ ...scene, words: [] }, PROJECT, {}).some((i) => i.note)).toBe(false);
    });

    it("places items in 0.9 s without colouring, and keeps an asked drawing time", () => {
        const scene = board("one two three four five six seven eight nine ten eleven twelve", [
            pic(0, { wb: { enter: "pop" } }),
            pic(6, { wb: { drawTime: 2.5 } }),
        ]);
        const [a, b] = boardPlan(scene, PROJECT, { notes: "off" });
        expect([a!.draw, a!.colourDur, a!.enter]).toEqual([0.9, 0, "pop"]);
        expect(b!.draw).toBe(2.5);
    });

    it("gives no colouring with colour none", () => {
        const scene = board("one two three four five six seven eight", [pic(0)]);
        expect(boardPlan(scene, PROJECT, { colour: "none", notes: "off" })[0]!.colourDur).toBe(0);
    });
});

describe("reserved areas", () => {
    const caption = (extra: Record<string, unknown>) =>
        ({ enabled: true, position: "bottom", size: 80, wordsPerCaption: 4, overGraphics: "cards", ...extra }) as never;

    it.each([
        ["host off", "16:9", { on: false }, undefined],
        ["host left by default", "16:9", { on: true }, { edge: "left", share: 0.3 }],
        ["host right", "16:9", { on: true, place: "right" }, { edge: "right", share: 0.3 }],
        ["host centred", "16:9", { on: true, place: "center" }, { edge: "bottom", share: 0.42 }],
        ["host in a tall frame", "9:16", { on: true, place: "left" }, { edge: "bottom", share: 0.36 }],
        ["host in the corner", "16:9", { on: true, place: "corner" }, undefined],
        ["host full", "16:9", { on: true, place: "full" }, undefined],
    ] as const)("%s", (_, aspectRatio, host, want) => {
        expect(hostArea({ aspectRatio, host: undefined }, { host: host as never })).toEqual(want);
    });

    it.each([
        // 4 × 6 × 0.55 × 80 / 1840 → 1 line: (90 + 96 + 21.6) / 1080
        ["bottom, one line", "16:9", {}, { edge: "bottom", share: (90 + 96 + 0.02 * 1080) / 1080 }],
        ["top, one line", "16:9", { position: "top" }, { edge: "top", share: (60 + 96 + 0.02 * 1080) / 1080 }],
        [
            "no words per caption: two lines",
            "16:9",
            { wordsPerCaption: 0 },
            { edge: "bottom", share: (90 + 192 + 21.6) / 1080 },
        ],
        ["at most 0.32", "16:9", { wordsPerCaption: 40, size: 200 }, { edge: "bottom", share: 0.32 }],
        ["middle", "16:9", { position: "middle" }, undefined],
        ["off", "16:9", { enabled: false }, undefined],
        ["over graphics", "16:9", { overGraphics: "show" }, undefined],
    ] as const)("captions %s", (_, aspectRatio, extra, want) => {
        const got = captionBand({ aspectRatio, caption: caption(extra) });
        if (!want) expect(got).toBeUndefined();
        else {
            expect(got!.edge).toBe(want.edge);
            expect(got!.share).toBeCloseTo(want.share, 6);
        }
    });
});
