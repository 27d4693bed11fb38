import { describe, expect, it } from "vitest";
import type { Project } from "../../project/document";
import { cameraFor } from "../../project/camera";
import { aimProject, type AimedMove } from "./aimCameras";
import { thingsFromPrompt } from "./promptThings";
import { picture, pictureScene, projectOf } from "./aim.fixture";

const SHIP = { label: "ship", box: [0.6, 0.4, 0.8, 0.6] as [number, number, number, number] };
const LIGHTHOUSE = { label: "lighthouse", box: [0.1, 0.2, 0.3, 0.7] as [number, number, number, number] };
const WIDE = { label: "harbour", box: [0.4, 0.3, 0.8, 0.7] as [number, number, number, number] };

const moveOf = (p: Project, i = 0) => p.scenes[i]!.animation!.kenBurns as AimedMove;
const aimOne = (words: string, ms: number, things = [SHIP, LIGHTHOUSE]) =>
    moveOf(aimProject(projectOf([pictureScene(words, ms, picture("a.png", things))])).project);

describe("things placed by the prompt", () => {
    it("reads two placed things from a prompt", () => {
        expect(thingsFromPrompt("A lighthouse on the left and a ship in the distance, at dusk")).toEqual([
            { label: "lighthouse", box: [0.04, 0.2, 0.46, 0.92] },
            { label: "ship", box: [0.25, 0.15, 0.75, 0.55] },
        ]);
        expect(thingsFromPrompt("two old fishing boats standing on the right side; a moon in the sky")).toEqual([
            { label: "fishing boats", box: [0.54, 0.2, 0.96, 0.92] },
            { label: "moon", box: [0.2, 0.04, 0.8, 0.44] },
        ]);
    });

    it("gives nothing when fewer than two things are placed", () => {
        expect(thingsFromPrompt("a lighthouse on the left at dusk")).toEqual([]);
        expect(thingsFromPrompt("a stormy sea")).toEqual([]);
    });
});

describe("aiming one shot", () => {
    it.each([
        [
            "two things said 500 ms apart push on the first",
            "the@0 ship@200 and@500 the@600 lighthouse@700 stood@1500 there@2500",
            "push",
            "ship",
        ],
        [
            "two things said 800 ms apart pan to the second",
            "the@0 ship@200 and@500 the@600 lighthouse@1000 stood@1500 there@2500",
            "pan",
            "lighthouse",
        ],
        [
            "a turn word 700 ms after the thing reveals",
            "the@0 ship@200 sailed@400 but@900 nobody@1500 saw@2500",
            "reveal",
            "ship",
        ],
        [
            "a turn word 400 ms after the thing still pushes",
            "the@0 ship@200 but@600 nobody@1500 saw@2500",
            "push",
            "ship",
        ],
        ["nothing named drifts in on the largest thing", "a@0 calm@500 evening@1000 fell@2500", "in", "lighthouse"],
    ])("%s", (_, words, move, aim) => {
        const m = aimOne(words, 6000);
        expect(m).toMatchObject({ enabled: true, startZoom: 1, endZoom: 1, by: "camera", move, aim });
    });

    it("starts a pan on the first thing said within 900 ms and ends on the second", () => {
        const m = aimOne("the@0 ship@200 and@500 the@600 lighthouse@1000 stood@1500 there@2500", 6000);
        expect(m.keys[0]).toMatchObject({ ms: 0, zoom: 2.2, x: 0.7, y: 0.5 });
        expect(m.keys[m.keys.length - 1]).toMatchObject({ word: 4, zoom: 1.15, x: 0.2, y: 0.45 });
    });

    it("pushes gently over the whole shot when the thing is said at once, else moves to it at its word", () => {
        const soon = aimOne("the@0 ship@200 sailed@1500 on@2500", 6000, [SHIP]);
        // from 35 % of the way to the ship, then a further share clamp(6000 / 3000, 0.4, 1) = 1 of the rest
        expect(soon.keys).toEqual([
            { ms: 0, zoom: 1.42, x: 0.57, y: 0.5 },
            { ms: 6000, zoom: 2.2, x: 0.7, y: 0.5 },
        ]);
        const late = aimOne("far@0 out@500 a@1000 ship@1800 sailed@2500 on@3000", 6000, [SHIP]);
        expect(late.keys[0]).toEqual({ ms: 0, zoom: 1, x: 0.5, y: 0.5 });
        expect(late.keys.slice(1).map((k) => k.word)).toEqual([3, 3]);
    });

    it("pulls a move that ends too late back into the shot, never before the key before it + 100 ms", () => {
        // a word move of 1500 ms on a word at 2900 ms of a 4000 ms shot ends at 3150; the limit is 3000
        const m = aimOne("out@0 there@1000 the@2000 harbour@2900", 4000, [WIDE]);
        expect(m.keys.map((k) => k.offsetMs ?? k.ms)).toEqual([0, -1400, 100]);
    });
});

describe("aiming the whole video", () => {
    const plain = (i: number) => pictureScene(`quiet${i}@0 water@1000`, 3000, picture(`p${i}.png`, [SHIP]));

    it("varies moves when nothing is named, computing a repeated move again with the next variant", () => {
        const p = projectOf([1, 2, 3, 4, 5].map(plain));
        const out = aimProject(p);
        expect(out.aimed).toBe(5);
        expect(out.project.scenes.map((_, i) => moveOf(out.project, i).move)).toEqual(["in", "out", "in", "out", "in"]);
    });

    it("goes across from a second thing on the third variant", () => {
        const scene = (i: number) =>
            pictureScene(`calm${i}@0 water@1000`, 3000, picture(`p${i}.png`, [SHIP, LIGHTHOUSE]));
        const out = aimProject(projectOf([1, 2, 3].map(scene)));
        expect(moveOf(out.project, 2)).toMatchObject({ move: "across", aim: "lighthouse" });
        // from a view 0.6 of the way towards the ship (3000 / 5000), zoom 1 + 0.25 × 0.6
        expect(moveOf(out.project, 2).keys[0]).toEqual({ ms: 0, zoom: 1.15, x: 0.62, y: 0.5 });
    });

    it("punches on strong words at least 12 s apart, on shots of 2500 ms or more, never on two shots running", () => {
        const strong = (w: string, ms: number) =>
            pictureScene(`the@0 ship@200 was@800 ${w}@2000 seen@3000 again@4000`, ms, picture("x.png", [SHIP]));
        const p = projectOf([
            strong("never", 6000), // 2000 ms: punches
            strong("only", 6000), // 8000 ms: under 12 s after the punch (and the previous shot punched)
            strong("never", 2400), // too short
            strong("1969", 6000), // 16400 ms: 14.4 s after the punch
            strong("again!", 6000), // the previous shot punched
        ]);
        const out = aimProject(p);
        const punches = out.project.scenes.map((_, i) => {
            const keys = moveOf(out.project, i).keys;
            return keys.some((k) => k.offsetMs === 540);
        });
        expect(punches).toEqual([true, false, false, true, false]);
        const keys = moveOf(out.project, 0).keys;
        const hold = keys.find((k) => k.offsetMs === -60)!;
        const punch = keys.find((k) => k.offsetMs === 540)!;
        expect(hold.word).toBe(3);
        expect(punch).toMatchObject({ word: 3, x: hold.x, y: hold.y });
        expect(punch.zoom).toBeCloseTo(Math.min(4, hold.zoom * 1.08), 4);
        // the camera reaches the punched view at the word + 540 ms
        const cam = cameraFor(moveOf(out.project, 0), [0, 200, 800, 2000], 0, 6000);
        expect(cam.at(2540).z).toBeCloseTo(punch.zoom, 2);
    });

    it("lets a shot punch when the shot before it was left alone, even after a punching shot", () => {
        const strong = (ms: number, things = [SHIP]) =>
            pictureScene(`the@0 ship@200 was@800 never@2000 seen@3000 again@4000`, ms, picture("x.png", things));
        // the middle picture has nothing found in it, so its camera is not aimed
        const out = aimProject(projectOf([strong(6000), strong(8000, []), strong(6000)]));
        expect(out.aimed).toBe(2);
        const punched = (i: number) => moveOf(out.project, i).keys.some((k) => k.offsetMs === 540);
        expect([punched(0), punched(2)]).toEqual([true, true]);
    });

    it("never replaces a move the user made, and leaves shots without usable things alone", () => {
        const user = { enabled: true, startZoom: 1.2, endZoom: 1, by: "user" };
        const huge = { label: "sky", box: [0, 0, 1, 1] as [number, number, number, number] };
        const p = projectOf([
            pictureScene("the@0 ship@200", 3000, picture("a.png", [SHIP]), { animation: { kenBurns: user } }),
            pictureScene("the@0 sky@200", 3000, picture("b.png", [huge])),
            pictureScene("the@0 ship@200", 3000, picture("c.png", [SHIP])),
        ]);
        const out = aimProject(p);
        expect(out.aimed).toBe(1);
        expect(out.project.scenes[0]!.animation!.kenBurns).toBe(user);
        expect(out.project.scenes[1]!.animation).toBe(p.scenes[1]!.animation);
        expect(moveOf(out.project, 2).by).toBe("camera");
    });
});
