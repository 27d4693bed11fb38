import { describe, expect, it } from "vitest";
import { newClip, type Clip, type Track } from "../project/document";
import { centreAt, clipsToPlace, pictureFrame, placingLine, placingOffered, scaleFromCorner } from "./placing";
import { systemClock } from "../store/clock";

const clip = (id: string, kind: Clip["kind"], startMs: number, durationMs: number): Clip => ({
    ...newClip({ kind, path: `/m/${id}`, startMs, durationMs }, systemClock),
    id,
});
const track = (id: string, kind: Track["kind"], clips: Clip[], muted = false): Track => ({
    id,
    kind,
    name: id,
    muted,
    locked: false,
    clips,
});

describe("placing layers on the preview", () => {
    const tracks = [
        track("o", "overlay", [clip("pic", "image", 0, 2000), clip("txt", "text", 3000, 3000)]),
        track("m", "overlay", [clip("hidden", "image", 0, 9000)], true),
        track("a", "audio", [clip("snd", "audio", 0, 9000)]),
    ];

    it.each([
        { at: 1000, selected: undefined, want: ["pic:true"] },
        { at: 1000, selected: "txt", want: ["pic:true", "txt:false"] },
        { at: 2000, selected: undefined, want: [] },
        { at: 3500, selected: "snd", want: ["txt:true"] },
    ])("at $at ms with $selected selected", ({ at, selected, want }) => {
        expect(clipsToPlace({ tracks }, at, selected).map((p) => `${p.clip.id}:${p.onScreen}`)).toEqual(want);
    });

    it("is offered once an overlay layer has clips", () => {
        expect([placingOffered({ tracks }), placingOffered({ tracks: [tracks[2]!] })]).toEqual([true, false]);
    });

    it("keeps the centre inside the frame and the size within 2 % to 100 %", () => {
        expect([centreAt(480, 135, 960, 540), centreAt(-20, 900, 960, 540)]).toEqual([
            { x: 0.5, y: 0.25 },
            { x: 0, y: 1 },
        ]);
        expect([
            scaleFromCorner(720, 480, 960),
            scaleFromCorner(481, 480, 960),
            scaleFromCorner(-900, 480, 960),
        ]).toEqual([0.5, 0.02, 1]);
    });

    it("shows the numbers while dragging, else the label and start", () => {
        const c = { ...clip("pic", "image", 61_500, 2000), label: "pic.png", x: 0.25, y: 0.5, scale: 0.35 };
        expect([placingLine(c, true, true), placingLine(c, true, false), placingLine(c, false, false)]).toEqual([
            "x 25% · y 50% · 35%",
            "pic.png",
            "pic.png — starts 1:01.5",
        ]);
    });
});

describe("the placing frame", () => {
    const pane = { left: 100, top: 50 };
    it.each([
        {
            what: "a 16:9 proxy shown 323×182 in a 664×374 pane is the frame itself",
            element: { left: 270.5, top: 146, width: 323, height: 182 },
            natural: { width: 960, height: 540 },
            aspect: 16 / 9,
            frame: { left: 170.5, top: 96.15625, width: 323, height: 181.6875 },
        },
        {
            what: "a 4:3 picture letterboxed in a wide box: the 16:9 frame inside the picture",
            element: { left: 100, top: 50, width: 800, height: 300 },
            natural: { width: 400, height: 300 },
            aspect: 16 / 9,
            frame: { left: 200, top: 37.5, width: 400, height: 225 },
        },
        {
            what: "no picture yet: the frame fitted in the picture area",
            element: { left: 100, top: 50, width: 400, height: 400 },
            natural: undefined,
            aspect: 9 / 16,
            frame: { left: 87.5, top: 0, width: 225, height: 400 },
        },
    ])("$what", ({ element, natural, aspect, frame }) => {
        const got = pictureFrame(pane, element, natural, aspect);
        for (const k of ["left", "top", "width", "height"] as const) expect(got[k]).toBeCloseTo(frame[k], 3);
    });
});
