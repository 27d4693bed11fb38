import { describe, expect, it } from "vitest";
import type { Project, Scene, Shot } from "../../project/document";
import { picture, pictureScene, projectOf } from "../aim/aim.fixture";
import { marksSetting, type Mark } from "../../draw/marks/markKinds";
import { shotCamera, shotSpanOf } from "../../draw/marks/markInputs";
import { ICON_NOUNS, TRAVEL_VERBS, UNIT_WORDS, SIZE_WORDS, PEOPLE_LABELS } from "../../tables/markWords";
import { findProp } from "../../draw/props/drawProp";
import { isIcon } from "../../draw/icons/iconLookup";
import { findDate, shotCandidates, type Candidate } from "./candidates";
import { freePoints, markDefaultText, placeMarks, resetShotMarks, setShotMarks } from "./placeMarks";

type B = [number, number, number, number];
const STILL = { animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } } };
const timed = (text: string, step = 300) =>
    text
        .split(" ")
        .map((w, i) => `${w}@${i * step}`)
        .join(" ");

function scene(text: string, things: { label: string; box: B }[] = [], ms = 8000, extra: Partial<Scene> = {}): Scene {
    return pictureScene(timed(text), ms, picture("a.png", things), { ...STILL, ...extra });
}

function candidates(
    text: string,
    things: { label: string; box: B }[] = [],
    project: Partial<Project> = {},
): Candidate[] {
    const p = projectOf([scene(text, things)], project);
    const s = p.scenes[0]!;
    const span = shotSpanOf(p, s, { ...s, id: `${s.id}__solo`, footage: "ai-image", weight: 1 } as Shot)!;
    return shotCandidates({ project: p, span, camera: shotCamera(span), setting: marksSetting(p.marks) });
}
const kinds = (cs: Candidate[]) => cs.map((c) => c.mark.kind);
const of = (cs: Candidate[], kind: string) => cs.filter((c) => c.mark.kind === kind).map((c) => c.mark);

const SHIP = { label: "ship", box: [0.6, 0.4, 0.8, 0.6] as B };
const WIDE = { label: "harbour", box: [0.1, 0.3, 0.75, 0.7] as B };

describe("word tables", () => {
    it("draw every counted noun with a known icon and every travel verb with a prop that travels", () => {
        for (const icon of new Set(Object.values(ICON_NOUNS))) expect(isIcon(icon), icon).toBe(true);
        for (const vehicle of Object.values(TRAVEL_VERBS).filter((v): v is string => !!v)) {
            const prop = findProp(vehicle);
            expect(
                prop?.motions.some((m) => ["drive", "fly", "sail"].includes(m)),
                vehicle,
            ).toBe(true);
        }
        expect([UNIT_WORDS.has("light-years"), SIZE_WORDS.has("towering"), PEOPLE_LABELS.has("crowd")]).toEqual([
            true,
            true,
            true,
        ]);
    });
});

describe("numbers", () => {
    it("makes an icon row of 12 people for twelve soldiers", () => {
        expect(of(candidates("Then 12 soldiers crossed the river."), "icons")).toEqual([
            { kind: "icons", word: 1, icon: "user", count: 12, text: "12 soldiers" },
        ]);
        expect(of(candidates("There were twelve brave soldiers there."), "icons")[0]).toMatchObject({
            count: 12,
            text: "twelve brave soldiers",
        });
        expect(of(candidates("It cost 12 million dollars."), "icons")).toEqual([]);
    });

    it.each([
        ["Apollo 11 flew to the Moon.", undefined],
        ["Flight No. 370 vanished.", undefined],
        ["It was ranked no. 500 then.", undefined],
        ["There were no 500 left.", "500"],
        ["In 1969 the world watched.", undefined],
        ["At 3:45 the lights went out.", undefined],
        ["It was the #1 song.", undefined],
        ["By May 1999 it was gone.", undefined],
        ["It was 1/2 of the land.", undefined],
        ["Only 40 were left.", undefined],
        ["About 1,500 were left.", "1,500"],
        ["It cost $50 then.", "$50"],
        ["Some 40% of them left.", "40%"],
        ["Nearly 3.5 million people left.", "3.5 million people"],
        ["It lies 93 million miles away.", "93 million miles"],
        ["It was 25 years ago.", "25 years"],
    ])("a counter for %s: %s", (text, want) => {
        expect(of(candidates(text), "counter")[0]?.text).toBe(want);
    });

    it.each([
        ["on 14/07/1789 they", "14/07/1789"],
        ["on July 4, 1776 they", "July 4, 1776"],
        ["on 4 July 1776 they", "4 July 1776"],
        ["in March 1945 they", "March 1945"],
        ["in 1066 they", "1066"],
        ["in the spring they", undefined],
    ])("finds the date of %s", (text, want) => {
        const words = text.split(" ");
        const d = findDate(words, 0, words.length);
        expect(
            d &&
                words
                    .slice(d[0], d[1] + 1)
                    .join(" ")
                    .replace(/,$/, ""),
        ).toBe(want);
    });
});

describe("marks on things", () => {
    it("draws a circle on a thing said, dropped on a thing wider than half the frame while its callout stands", () => {
        expect(kinds(candidates("the old ship sailed on", [SHIP]))).toContain("circle");
        const wide = candidates("and the great harbour of Port Royal, a pirate town, slept", [WIDE]);
        expect(kinds(wide)).not.toContain("circle");
        expect(of(wide, "callout")).toEqual([
            { kind: "callout", word: 3, thing: "harbour", text: "Port Royal", sub: "a pirate town" },
        ]);
    });

    it("names a callout with the abbreviation its name starts with", () => {
        const watson = { label: "Watson", box: [0.6, 0.4, 0.8, 0.6] as B };
        expect(of(candidates("and at last Dr. Watson, the old doctor, arrived", [watson]), "callout")).toEqual([
            { kind: "callout", word: 4, thing: "Watson", text: "Dr. Watson", sub: "the old doctor" },
        ]);
    });

    it.each([
        ["the ship was not real at all", "cross"],
        ["the ship was real after all", "tick"],
        ["the ship was genuine after all", "tick"],
        ["the ship sailed on and on", "circle"],
    ])("%s → %s", (text, want) => {
        const got = candidates(text, [SHIP]).find((c) => ["cross", "tick", "circle"].includes(c.mark.kind));
        expect(got?.mark.kind).toBe(want);
    });

    it("underlines writing and wide things, and points an arrow at a tiny thing", () => {
        expect(kinds(candidates("the old sign said stop", [{ label: "sign", box: [0.4, 0.4, 0.5, 0.6] }]))).toContain(
            "underline",
        );
        expect(kinds(candidates("the old sign said stop", [{ label: "sign", box: [0.3, 0.4, 0.6, 0.5] }]))).toContain(
            "highlight",
        );
        expect(kinds(candidates("the long wall stood", [{ label: "wall", box: [0.2, 0.45, 0.48, 0.5] }]))).toContain(
            "underline",
        );
        expect(kinds(candidates("a tiny bird sang", [{ label: "bird", box: [0.5, 0.5, 0.53, 0.53] }]))).toContain(
            "arrow",
        );
    });

    it("draws a route for a travel verb towards a place, with its vehicle and where it set off from", () => {
        const things = [
            { label: "island", box: [0.6, 0.5, 0.8, 0.7] as B },
            { label: "port", box: [0.1, 0.5, 0.3, 0.7] as B },
        ];
        expect(of(candidates("from the port they sailed to the island", things), "route")).toEqual([
            { kind: "route", word: 7, thing: "island", object: "ship", from: "port" },
        ]);
        expect(of(candidates("by car they headed for the island", things), "route")[0]).toMatchObject({
            object: "car",
        });
        expect(of(candidates("they headed for the island", things), "route")).toEqual([]);
        expect(of(candidates("they sailed past the island", things), "route")).toEqual([]);
        expect(of(candidates("at last they reached the island", things), "route")).toEqual([]);
        expect(of(candidates("by plane they reached the island", things), "route")[0]).toMatchObject({
            object: "plane",
        });
    });

    it.each([
        ["then he ran from the tower", "run", undefined],
        ["the tower fell that night", "fall", undefined],
        ["a giant tower rose above us", "point", true],
        ["look at the tower over there", "point", undefined],
    ])("a stick figure for %s", (text, action, small) => {
        const tower = { label: "tower", box: [0.55, 0.1, 0.7, 0.75] as B };
        const f = of(candidates(text, [tower]), "figure")[0];
        expect(f).toMatchObject({ action });
        expect(f?.small).toBe(small);
    });

    it.each([
        ["a tall thing named in two capitalised words", "Winston Churchill", [0.55, 0.1, 0.7, 0.75], false],
        ["the same name on a wide box", "Winston Churchill", [0.3, 0.45, 0.7, 0.7], true],
        ["a two-word name not capitalised", "winston churchill", [0.55, 0.1, 0.7, 0.75], true],
        ["only the first word capitalised", "Clock tower", [0.55, 0.1, 0.7, 0.75], true],
        ["one capitalised word", "Churchill", [0.55, 0.1, 0.7, 0.75], true],
        ["three capitalised words", "Big Ben Tower", [0.55, 0.1, 0.7, 0.75], true],
    ])("stick figure beside %s: %s", (_, label, box, figure) => {
        const text = `then he ran from ${label.split(" ").pop()!.toLowerCase()}`;
        expect(of(candidates(text, [{ label, box: box as B }]), "figure").length > 0).toBe(figure);
    });

    it("gives no marks on things from an untrusted finder", () => {
        const p = projectOf([
            pictureScene(
                timed("the old ship sailed on"),
                8000,
                picture("a.png", [SHIP], { thingsBy: "prompt" }),
                STILL,
            ),
        ]);
        expect(placeMarks(p, () => 1).project.scenes[0]!.marks ?? []).toEqual([]);
    });
});

describe("words", () => {
    it("shows a run of short sentences line by line, and emphatic words as key words", () => {
        const cs = candidates("It was dark. Cold. Silent. And then the lights came back on.");
        expect(of(cs, "word")[0]).toEqual({
            kind: "word",
            word: 0,
            lines: [
                { text: "It was dark", word: 0 },
                { text: "Cold", word: 3 },
                { text: "Silent", word: 4 },
            ],
        });
        expect(of(candidates("The city was gone. Nobody came back."), "word").map((m) => m.text)).toContain("gone");
    });

    // A full stop after an abbreviation or an initial ends no sentence, as the script's own sentences have it.
    const keyWordTexts = (marks: readonly Partial<Mark>[]) => [
        ...new Set(
            marks
                .filter((m) => m.kind === "word")
                .flatMap((m) => (m.lines ? m.lines.map((l) => l.text) : [m.text ?? ""])),
        ),
    ];
    // The key words found, and those placed on the shot (one mark of words per shot).
    it.each([
        ["Flight No. 370 vanished without a trace over the sea.", [], []],
        ["Then Dr. Watson arrived at the house.", [], []],
        ["They met J. R. R. Tolkien at last.", [], []],
        [
            "It was dark. Cold. Silent. And then Mr. Holmes came back on.",
            ["It was dark", "Cold", "Silent"],
            ["It was dark", "Cold", "Silent"],
        ],
        ["It was over. it was not. Gone. Forever.", ["Gone", "Forever"], ["Gone", "Forever"]],
        ["The ship was gone. Nobody came back.", ["gone", "Nobody came back", "Nobody"], ["gone"]],
    ])("key words of %s: %j, placed %j", (text, found, shown) => {
        expect(keyWordTexts(of(candidates(text), "word"))).toEqual(found);
        const placed = (placeMarks(projectOf([scene(text)]), () => 1).project.scenes[0]!.marks ?? []) as Mark[];
        expect(keyWordTexts(placed)).toEqual(shown);
    });

    it.each([
        ["counter", "1.5 million people came", "1.5 million"],
        ["stamp", "on 4 July 1776 they", "4 July 1776"],
        ["stamp", "they signed it", "they"],
        ["word", "never again. Not once", "never again"],
        ["word", "Dr. Watson arrived. Then", "Dr. Watson arrived"],
        ["callout", "Port Royal, the town", "Port Royal"],
    ])("the default text of a %s over %s is %s", (kind, text, want) => {
        const words = text.split(" ");
        expect(markDefaultText(kind, words, 0, words.length)).toBe(want);
    });
});

describe("placing marks over the video", () => {
    it.each([
        ["bottom", true, [0.5, 0.2]],
        ["top", true, [0.5, 0.72]],
        ["center", true, [0.5, 0.2]],
        ["bottom", false, [0.5, 0.24]],
        ["top", false, [0.5, 0.64]],
    ])("tries free-standing points for captions at the %s (wide %s) from %j", (position, wide, first) => {
        expect(freePoints(position, wide)[0]).toEqual(first);
    });

    it("puts a counter where it covers no thing, inside the band the captions leave", () => {
        const p = projectOf([scene("About 1,500 were left.", [{ label: "ship", box: [0.3, 0.05, 0.7, 0.35] }])]);
        const m = (placeMarks(p, () => 1).project.scenes[0]!.marks as Mark[])[0]!;
        expect(m).toMatchObject({ kind: "counter", text: "1,500" });
        expect(m.at![1]).toBeGreaterThan(0.4);
        expect(m.at![1]).toBeLessThanOrEqual(0.78);
    });

    // Things from a finder that is not trusted give no marks of their own, so the free-standing mark is the one placed.
    const freeMark = (text: string, things: { label: string; box: B }[]) => {
        const s = pictureScene(timed(text), 8000, picture("a.png", things, { thingsBy: "prompt" }), STILL);
        return (placeMarks(projectOf([s]), () => 1).project.scenes[0]!.marks as Mark[])[0]!;
    };
    const LEFT_SHIP = { label: "ship", box: [0.1, 0.3, 0.25, 0.5] as B };
    const RIGHT_SHIP = { label: "ship", box: [0.72, 0.3, 0.88, 0.5] as B };

    it.each([
        ["counter", "About 1,500 ships sailed that night."],
        ["icons", "Then 12 ships sailed that night."],
        ["stamp", "In March 1945 the ship sailed away."],
        ["word", "The ship was gone. Nobody came back."],
    ])("puts a %s beside the thing said nearest it: right when there is room, else left", (kind, text) => {
        const right = freeMark(text, [LEFT_SHIP]);
        expect(right.kind).toBe(kind);
        expect(right.at![0]).toBeGreaterThan(0.25);
        expect(right.at![1]).toBeCloseTo(0.4, 2);
        const left = freeMark(text, [RIGHT_SHIP]);
        expect(left.at![0]).toBeLessThan(0.72);
        expect(left.at![1]).toBeCloseTo(0.4, 2);
    });

    it("leaves the spot beside the thing when another thing covers it", () => {
        const rock = { label: "rock", box: [0.3, 0.28, 0.95, 0.52] as B };
        const m = freeMark("About 1,500 ships sailed that night.", [LEFT_SHIP, rock]);
        expect(m.at![1]).not.toBeCloseTo(0.4, 2);
    });

    const ten = (k: number) => scene(`About ${1000 + k} were left.`, [], 4000);
    it.each([
        // one counter 300 ms into each 4 s shot: 14 s, 7 s and 3 s apart (95 % of the gap)
        ["fewer", 2],
        ["normal", 3],
        ["more", 6],
    ])("keeps the gap of the %s setting between marks", (setting, n) => {
        const p = projectOf([0, 1, 2, 3, 4, 5].map(ten), { marks: setting });
        const out = placeMarks(p, () => 1);
        expect(out.placed).toBe(n);
    });

    it("puts a second mark on a long shot only with more, on a thing when the first is not", () => {
        const text = "About 1,500 men waited while the old ship came in slowly to the quay at last";
        const make = (setting: string) => projectOf([scene(text, [SHIP], 9000)], { marks: setting });
        const more = placeMarks(make("more"), () => 1).project.scenes[0]!.marks as Mark[];
        expect(more.map((m) => m.kind)).toEqual(["counter", "figure"]);
        expect((placeMarks(make("normal"), () => 1).project.scenes[0]!.marks as Mark[]).length).toBe(1);
    });

    it("clears only automatic marks when off, keeps ids and clips of unchanged marks, and honours the user's list", () => {
        const auto = projectOf([scene("About 1,500 were left.")]);
        const first = placeMarks(auto, () => 1).project;
        const mark = { ...(first.scenes[0]!.marks as Mark[])[0]!, clip: { path: "/c.webm", key: "k" } };
        const withClip = { ...first, scenes: [{ ...first.scenes[0]!, marks: [mark] }] };
        const again = placeMarks(withClip, () => 999999).project.scenes[0]!.marks as Mark[];
        expect(again).toEqual([mark]);
        const off = placeMarks({ ...withClip, marks: "off" }, () => 1).project;
        expect(off.scenes[0]!.marks).toBeUndefined();
        const sid = withClip.scenes[0]!.id;
        const own = setShotMarks({ ...withClip, marks: "off" }, sid, `${sid}__solo`, [mark]);
        expect(placeMarks(own, () => 1).project.scenes[0]).toMatchObject({ marks: [mark], marksBy: "user" });
        const back = resetShotMarks(own, sid, `${sid}__solo`, () => 1).project.scenes[0]!;
        expect(back.marksBy).toBeUndefined();
        expect(back.marks).toBeUndefined();
    });
});
