import { describe, expect, it } from "vitest";
import type { Mark } from "../../draw/marks/markKinds";
import { readAtmos } from "../../project/atmos";
import type { Project, Scene } from "../../project/document";
import { openDocument } from "../../project/migrate";
import { picture, pictureScene, projectOf } from "../aim/aim.fixture";
import { aimAtThing, cameraInfo, dragFrame, frameRect, zoomFrame } from "./cameraEdit";
import { idHash, placeAtmospheres } from "../atmos/place";
import { atmosChoices, automaticAtmos, automaticSidePictures, chooseAtmos, currentAtmos } from "./atmosEdit";
import {
    addMark,
    automaticMarks,
    CAMERA_MOVING,
    clearMarks,
    dragMark,
    editMark,
    MARKS_FULL,
    markSpots,
    needsThingsText,
    NEEDS_THINGS,
    NOTHING_FOUND,
    removeMark,
    shotMarks,
    TOO_LATE,
} from "./marksEdit";

type B = [number, number, number, number];
const SHIP = { label: "ship", box: [0.55, 0.45, 0.75, 0.65] as B };
const STILL = { animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } } };
// Words 0..9 of a 6 s picture shot with a ship in it.
const WORDS = "The@0 old@300 ship@600 carried@900 1,500@1200 men@1500 on@1800 4@2100 July@2400 1776.@5700";
const now = () => 1_700_000_000_000;

function project(marks: Mark[] = [], extra: Partial<Scene> = {}): Project {
    return projectOf([pictureScene(WORDS, 6000, picture("a.png", [SHIP]), { ...STILL, marks, ...extra })], {
        marks: "normal",
    });
}
const ids = (p: Project) => ({ sceneId: p.scenes[0]!.id, shotId: `${p.scenes[0]!.id}__solo` });
const info = (p: Project) => shotMarks(p, ids(p).sceneId, ids(p).shotId)!;
const scene0 = (p: Project) => p.scenes[0]!;

describe("the words & marks editor", () => {
    // A camera that moves from the first word to the last: no hold window near the word "ship".
    const moving = {
        animation: {
            kenBurns: {
                enabled: true,
                startZoom: 1,
                endZoom: 1,
                keys: [
                    { ms: 0, zoom: 1, x: 0.5, y: 0.5 },
                    { ms: 5900, zoom: 2, x: 0.7, y: 0.6 },
                ],
            },
        },
    };
    it.each([
        ["a key word that is said", { kind: "word", word: 1, text: "old ship" }, {}, [], undefined],
        [
            "a key word that is not said",
            { kind: "word", word: 1, text: "new boat" },
            {},
            ["“new boat” is not said while this picture is on screen."],
            undefined,
        ],
        [
            "a circle on a thing not found",
            { kind: "circle", word: 2, thing: "lighthouse" },
            {},
            ["The thing it marks is not found in this picture."],
            undefined,
        ],
        ["a counter said too close to the end", { kind: "counter", word: 9, text: "1776." }, {}, [], TOO_LATE],
        ["a circle while the camera moves", { kind: "circle", word: 2, thing: "ship" }, moving, [], CAMERA_MOVING],
        [
            "a route with nothing to travel it",
            { kind: "route", word: 2, thing: "ship", from: "harbour" },
            {},
            ["It has nothing to travel the route.", "The place it sets off from is not found in this picture."],
            undefined,
        ],
    ] as const)("lists %s with why it is not drawn", (_, mark, extra, problems, hidden) => {
        const row = info(project([{ id: "m1", ...mark } as Mark], extra as Partial<Scene>)).rows[0]!;
        expect(row.problems).toEqual(problems);
        expect(row.hidden).toBe(hidden);
    });

    it.each([
        ["counter", 4, { text: "1,500" }],
        ["icons", 4, { count: 20, icon: "user" }],
        ["stamp", 7, { text: "4 July 1776" }],
        ["callout", 1, { text: "old ship carried 1,500" }],
        ["circle", 2, { thing: "ship" }],
        ["figure", 2, { thing: "ship", action: "point" }],
    ] as const)("adds a %s from the word clicked, as the user's list", (kind, word, fields) => {
        const p = project([{ id: "m0", kind: "word", word: 1, text: "old" }]);
        const { sceneId, shotId } = ids(p);
        const next = addMark(p, sceneId, shotId, kind, word, now);
        expect(scene0(next).marksBy).toBe("user");
        const marks = scene0(next).marks as Mark[];
        expect(marks).toHaveLength(2);
        expect(marks[1]).toMatchObject({ kind, word, ...fields });
        expect(marks[1]!.id).toMatch(/^m[0-9a-z]+$/);
    });

    it("edits, removes, clears and gives the shot back to the automatic marks", () => {
        const p = project([
            { id: "a", kind: "word", word: 1, text: "old" },
            { id: "b", kind: "counter", word: 4, text: "1,500", at: [0.5, 0.3] },
        ]);
        const { sceneId, shotId } = ids(p);
        // A kind switched to one on a thing takes the thing found.
        const switched = editMark(p, sceneId, shotId, "a", { kind: "circle", text: undefined });
        expect((scene0(switched).marks as Mark[])[0]).toEqual({ id: "a", kind: "circle", word: 1, thing: "ship" });
        expect(scene0(switched).marksBy).toBe("user");
        expect((scene0(removeMark(p, sceneId, shotId, "a")).marks as Mark[]).map((m) => m.id)).toEqual(["b"]);
        const cleared = clearMarks(p, sceneId, shotId);
        expect([scene0(cleared).marks, scene0(cleared).marksBy]).toEqual([[], "user"]);
        const auto = automaticMarks(cleared, sceneId, shotId, now);
        expect(scene0(auto).marksBy).toBeUndefined();
        expect((scene0(auto).marks as Mark[]).length).toBeGreaterThan(0);
        // A dragged mark stays within 5–95 % of the frame, and its spot follows it.
        const dragged = dragMark(p, sceneId, shotId, "b", 1.2, -0.3);
        expect((scene0(dragged).marks as Mark[])[1]!.at).toEqual([0.95, 0.05]);
        const spot = markSpots(dragged, sceneId, shotId).find((s) => s.id === "b")!;
        expect(spot.rect.x + spot.rect.w).toBeLessThanOrEqual(1);
        expect(spot.rect.x).toBeGreaterThan(0.5);
    });
});

/** What opening the stored project would note: nothing, for a project the editors keep within its limits. */
const reopened = (p: Project) => openDocument(JSON.parse(JSON.stringify(p))).notes;

describe("the words & marks editor within what a shot holds", () => {
    const many = (n: number): Mark[] =>
        Array.from({ length: n }, (_, k) => ({ id: `m${k}`, kind: "word", word: 1, text: "old" }) as Mark);

    it("stops adding at the most marks a picture shows, and says so", () => {
        const p = project(many(19));
        const { sceneId, shotId } = ids(p);
        expect(info(p).full).toBe(false);
        const twenty = addMark(p, sceneId, shotId, "counter", 4, now);
        expect(scene0(twenty).marks).toHaveLength(20);
        expect(info(twenty).full).toBe(true);
        expect(addMark(twenty, sceneId, shotId, "word", 2, now)).toBe(twenty);
        expect(MARKS_FULL).toBe("A shot holds at most 20 marks. Remove one to add another.");
        // Opened again, the shot keeps every mark it was given, with nothing to say.
        expect(reopened(twenty)).toEqual([]);
        expect(info(removeMark(twenty, sceneId, shotId, "m0")).full).toBe(false);
    });

    // A mark dragged to a point of no size or of any size: it stays on the frame, or (no point) where it was.
    it.each<[string, number, number, [number, number] | "kept"]>([
        ["far past the corners", 1e308, -1e308, [0.95, 0.05]],
        ["to the infinities", Infinity, -Infinity, [0.95, 0.05]],
        ["to 2^53 and a tiny fraction", 2 ** 53, 1e-300, [0.95, 0.05]],
        ["to no point across", NaN, 0.5, "kept"],
        ["to no point down", 0.5, NaN, "kept"],
    ])("a mark dragged %s", (_, x, y, want) => {
        const p = project([{ id: "b", kind: "counter", word: 4, text: "1,500", at: [0.5, 0.3] }]);
        const { sceneId, shotId } = ids(p);
        const dragged = dragMark(p, sceneId, shotId, "b", x, y);
        if (want === "kept") expect(dragged).toBe(p);
        else expect((scene0(dragged).marks as Mark[])[0]!.at).toEqual(want);
        expect(reopened(dragged)).toEqual([]);
    });
});

describe("the atmosphere editor", () => {
    const rainy = (prompt: string) =>
        projectOf([
            pictureScene("The@0 rain@400 fell@800 on@1200 the@1600 old@2000 street.@2400", 4000, picture("a.png"), {
                ...STILL,
                visualPrompt: prompt,
            }),
        ]);
    it("offers every kind, those suiting the shot first with why; a diagram keeps every kind out", () => {
        const street = rainy("a wet street at dusk");
        const list = atmosChoices(street, ids(street).sceneId, ids(street).shotId);
        expect(list).toHaveLength(11);
        expect(list[0]).toMatchObject({ kind: "rain", why: "“rain” in the line · “wet” in the picture" });
        expect(list.find((c) => c.kind === "birds")?.why).toBeUndefined();
        const diagram = rainy("a diagram of the water cycle");
        const out = atmosChoices(diagram, ids(diagram).sceneId, ids(diagram).shotId);
        expect(out.every((c) => c.excluded === "a drawing, diagram or picture where weather does not belong")).toBe(
            true,
        );
    });

    it.each([
        ["rain at its strength, mirrored", { kind: "rain", strength: "heavy", flip: true }, ["heavy", true]],
        ["dust no stronger than it is drawn", { kind: "dust", strength: "heavy", flip: true }, ["medium", false]],
        ["rays at medium when none is asked", { kind: "rays" }, ["medium", false]],
    ] as const)("chooses %s as the user's", (_, choice, [strength, flip]) => {
        const p = rainy("a wet street");
        const { sceneId, shotId } = ids(p);
        const next = chooseAtmos(p, sceneId, shotId, choice);
        expect(scene0(next).atmosBy).toBe("user");
        expect(currentAtmos(next, sceneId, shotId)).toMatchObject({ kind: choice.kind, strength, flip });
    });

    it("keeps the strength when only the kind changes; none clears it; Automatic places it again", () => {
        const p = rainy("a wet street");
        const { sceneId, shotId } = ids(p);
        const heavy = chooseAtmos(p, sceneId, shotId, { kind: "rain", strength: "heavy" });
        const snow = chooseAtmos(heavy, sceneId, shotId, { kind: "snow" });
        expect(currentAtmos(snow, sceneId, shotId)).toMatchObject({ kind: "snow", strength: "heavy", why: "" });
        const none = chooseAtmos(snow, sceneId, shotId, {});
        expect([readAtmos(scene0(none).atmos), scene0(none).atmosBy]).toEqual([undefined, "user"]);
        const auto = automaticAtmos(none, sceneId, shotId);
        expect(scene0(auto).atmosBy).toBeUndefined();
        expect(currentAtmos(auto, sceneId, shotId)?.kind).toBe("rain");
    });
});

describe("Automatic in the atmosphere editor", () => {
    it("places every shot again turned toward its picture's bright side, as the automatic run did", () => {
        const nave = pictureScene(
            "Sunbeams@0 fell@400 through@800 the@1200 cathedral.@1600",
            4000,
            picture("nave.png"),
            { ...STILL, visualPrompt: "a cathedral nave" },
        );
        const street = pictureScene(
            "The@0 rain@400 fell@800 on@1200 the@1600 street.@2000",
            4000,
            picture("street.png"),
            {
                ...STILL,
                visualPrompt: "a wet street",
            },
        );
        const p = projectOf([nave, street]);
        const naveShot = `${nave.id}__solo`;
        // The nave's bright side is the one its shot id's hash would not turn the rays to.
        const side = idHash(naveShot) % 2 === 1 ? "left" : "right";
        const sides = (path: string) => (path === "nave.png" ? side : undefined);
        expect(automaticSidePictures(p, street.id, `${street.id}__solo`)).toContain("nave.png");
        const run = placeAtmospheres(p, sides).project;
        const rays = () => currentAtmos(run, nave.id, naveShot)!;
        expect(rays()).toMatchObject({ kind: "rays", flip: side === "right" });
        // The user takes the rain off the street, then gives it back to the automatic choice.
        const none = chooseAtmos(run, street.id, `${street.id}__solo`, {});
        const auto = automaticAtmos(none, street.id, `${street.id}__solo`, sides);
        expect(currentAtmos(auto, nave.id, naveShot)).toEqual(rays());
        expect(currentAtmos(auto, street.id, `${street.id}__solo`)?.kind).toBe("rain");
    });
});

describe("the camera editor", () => {
    const shipShot = () =>
        projectOf([
            pictureScene(
                WORDS,
                6000,
                picture("a.png", [SHIP, { label: "dock", box: [0.05, 0.5, 0.25, 0.7] }], { thingsBy: "openai" }),
                STILL,
            ),
        ]);
    it("shows the found things, who found them and where an aimed camera goes", () => {
        const p = shipShot();
        const { sceneId, shotId } = ids(p);
        const still = cameraInfo(p, sceneId, shotId)!;
        expect(still.boxes.map((b) => b.label)).toEqual(["ship", "dock"]);
        expect(still.notes).toEqual(["2 things found by OpenAI."]);
        const move = aimAtThing(p, sceneId, shotId, "ship")!;
        expect(move).toMatchObject({ by: "user", aim: "ship" });
        const aimed = { ...p, scenes: [{ ...scene0(p), animation: { kenBurns: move } }] };
        const info2 = cameraInfo(aimed, sceneId, shotId)!;
        expect(info2.notes[1]).toBe("The camera goes to the ship on “ship”.");
        expect(info2.end.z).toBeGreaterThan(1.1);
        expect(aimAtThing(p, sceneId, shotId, "lighthouse")).toBeUndefined();
    });

    it.each([
        [{ z: 2, px: 0.25, py: 0.75 }, 0.2, 0.1],
        [{ z: 1.25, px: 0.5, py: 0.5 }, 0.05, 0.15],
    ])("a dragged frame lands where it is dropped, inside the picture (%#)", (end, x, y) => {
        const start = { z: 1, px: 0.5, py: 0.5 };
        const move = dragFrame({ start, end }, "end", x, y);
        expect(move).toMatchObject({ by: "user", startZoom: 1, endZoom: end.z });
        const r = frameRect({ z: move.endZoom, px: move.endX!, py: move.endY! });
        expect([r.x, r.y]).toEqual([expect.closeTo(x, 2), expect.closeTo(y, 2)]);
        // Dragged past the edge, it stops at the edge.
        const far = dragFrame({ start, end }, "end", 5, -5);
        expect([far.endX, far.endY]).toEqual([1, 0]);
        // A zoom keeps the frame's centre.
        const before = frameRect(end);
        const zoomed = zoomFrame({ start, end }, "end", 2.5);
        const after = frameRect({ z: 2.5, px: zoomed.endX!, py: zoomed.endY! });
        expect(after.x + after.size / 2).toBeCloseTo(before.x + before.size / 2, 2);
    });
});

describe("the camera editor's frames at numbers of any size", () => {
    const start = { z: 1, px: 0.5, py: 0.5 };
    const end = { z: 2, px: 0.25, py: 0.75 };
    it.each<[number, number]>([
        [1e308, 2.5],
        [-1e308, 1],
        [Infinity, 2.5],
        [-Infinity, 1],
        [2 ** 53, 2.5],
        [1e-300, 1],
        [NaN, 2],
    ])("a zoom of %s stores %s", (zoom, want) => {
        const move = zoomFrame({ start, end }, "end", zoom);
        expect([move.startZoom, move.endZoom]).toEqual([1, want]);
        expect([move.endX, move.endY].every((v) => v !== undefined && v >= 0 && v <= 1)).toBe(true);
    });

    it.each<[number, number, number, number]>([
        [1e308, -1e308, 1, 0],
        [-Infinity, Infinity, 0, 1],
        [2 ** 53, 1e-300, 1, 0],
        [NaN, 0.2, 0.25, 0.75],
        [0.2, NaN, 0.25, 0.75],
    ])("a frame dragged to (%s, %s) stands at (%s, %s)", (x, y, px, py) => {
        const move = dragFrame({ start, end }, "end", x, y);
        expect([move.endZoom, move.endX, move.endY]).toEqual([2, px, py]);
    });
});

describe("the marks editor's word on things", () => {
    it("points to Find things before the picture is looked at, and to Look again once it held nothing", () => {
        const visual = { kind: "image", source: "ai", path: "/p.png" };
        expect(needsThingsText(visual)).toBe(NEEDS_THINGS);
        expect(needsThingsText({ ...visual, thingsBy: "gemini" })).toBe(NOTHING_FOUND);
    });
});
