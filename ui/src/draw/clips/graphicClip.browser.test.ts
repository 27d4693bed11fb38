import { describe, expect, it } from "vitest";
import { makeCanvas } from "../canvas";
import { withRecordWrite } from "../testing/drawnRecords";
import { createClipRunner } from "./clipRunner";
import { renderGraphicClip, screenSig, type GraphicDeps } from "./graphicClip";
import { loadFaces } from "../fonts/loadFaces";
import { isBlank } from "../testing/golden";
import { newProject, type Project, type Shot } from "../../project/document";

function project(shot: Shot): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 30;
    p.scenes = [
        {
            id: "s1",
            index: 0,
            narration: "It rained 3 mm in May and 9 in June",
            visualPrompt: "",
            durationMs: 2500,
            shots: [shot],
        },
    ];
    return p;
}

function deps(seen: { frames: number[]; keep: unknown[]; blank: number }): GraphicDeps {
    const canvas = makeCanvas(1920, 1080);
    return {
        loadFaces,
        bridge: {
            frame: async (_job, index) => void seen.frames.push(index),
            finish: async (_project, _media, _job, _fps, keep) => {
                seen.keep.push(keep);
                return { kind: "video", source: "graphic", path: "/v/s1__c1-2.mp4" };
            },
            discard: async () => undefined,
        },
        openProjectId: () => "p1",
        makeCanvas: () => ({
            canvas,
            encode: async () => {
                if (isBlank(canvas)) seen.blank++;
                return new ArrayBuffer(1);
            },
        }),
        yieldToPage: async () => undefined,
        now: () => 0,
        newJobId: () => "gjob",
    };
}

describe("drawn chart and timeline shots", () => {
    it.each([
        [
            "chart",
            {
                chart: {
                    kind: "bar",
                    title: "Rain",
                    points: [
                        { label: "May", value: 3 },
                        { label: "June", value: 9 },
                    ],
                },
            },
        ],
        [
            "timeline",
            {
                timeline: {
                    title: "Rain",
                    events: [
                        { when: "May", label: "3 mm" },
                        { when: "June", label: "9 mm" },
                    ],
                },
            },
        ],
    ] as [string, Partial<Shot>][])(
        "streams a %s shot into its visual, keeping the previous one",
        async (footage, data) => {
            const shot: Shot = {
                id: "c1",
                footage,
                visualPrompt: "",
                weight: 1,
                visual: { kind: "video", source: "graphic", path: "/v/s1__c1.mp4" },
                ...data,
            };
            const seen = { frames: [] as number[], keep: [] as unknown[], blank: 0 };
            const visual = await renderGraphicClip(deps(seen), project(shot), project(shot).scenes[0]!, shot);
            // The 2.5 s shot: a chart clip lasts the shot, a timeline its build (1625 ms) and a hold.
            const clipMs = footage === "chart" ? 2500 : 2125;
            expect(seen.frames).toEqual(Array.from({ length: Math.ceil((clipMs / 1000) * 30) + 1 }, (_, i) => i));
            expect(seen.keep).toEqual([["/v/s1__c1.mp4"]]);
            expect(seen.blank).toBe(0);
            expect(visual).toEqual({
                kind: "video",
                source: "graphic",
                path: "/v/s1__c1-2.mp4",
                screenSig: screenSig(shot),
            });
        },
    );
});

describe("drawn footage in the table of drawn kinds", () => {
    it("draws pending chart and timeline shots into their visuals, and warns of a chart or map it cannot draw", async () => {
        const p = project({
            id: "c1",
            footage: "chart",
            visualPrompt: "",
            weight: 1,
            chart: {
                kind: "bar",
                points: [
                    { label: "May", value: 3 },
                    { label: "June", value: 9 },
                ],
            },
        });
        p.scenes.push(
            {
                ...p.scenes[0]!,
                id: "s2",
                index: 1,
                shots: [
                    {
                        id: "t1",
                        footage: "timeline",
                        visualPrompt: "",
                        weight: 1,
                        timeline: {
                            events: [
                                { when: "May", label: "" },
                                { when: "June", label: "" },
                            ],
                        },
                    },
                ],
            },
            {
                ...p.scenes[0]!,
                id: "s3",
                index: 2,
                shots: [
                    {
                        id: "c2",
                        footage: "chart",
                        visualPrompt: "",
                        weight: 1,
                        visual: { kind: "image", source: "ai", path: "/media/own.png" },
                    },
                ],
            },
            {
                ...p.scenes[0]!,
                id: "s4",
                index: 3,
                shots: [
                    {
                        id: "m1",
                        footage: "map",
                        visualPrompt: "",
                        weight: 1,
                        map: { kind: "focus", places: ["Atlantis"] },
                        visual: { kind: "image", source: "ai", path: "/media/harbour.png" },
                    },
                ],
            },
        );
        const seen = { frames: [] as number[], keep: [] as unknown[], blank: 0 };
        const state = { project: p as Project, warnings: [] as string[] };
        const runner = createClipRunner({
            ...deps(seen),
            bridge: {
                ...deps(seen).bridge,
                finish: async (_p, media) => ({ kind: "video", source: "graphic", path: `/v/${media}.mp4` }),
            },
            project: () => state.project,
            writeRecord: (_id, write) => (state.project = withRecordWrite(state.project, write)),
            warn: (m) => state.warnings.push(m),
            missingFiles: async () => [],
            loadPicture: async () => {
                throw new Error("no pictures here");
            },
        });
        await runner.drawPendingClips();
        // A 2.5 s chart clip (76 frames) and a timeline of 1625 + 500 ms (65 frames).
        expect(seen.frames).toHaveLength(76 + 65);
        expect(seen.blank).toBe(0);
        const [chart, timeline, empty, lost] = state.project.scenes.map((s) => s.shots![0]!);
        expect(chart!.visual).toEqual({
            kind: "video",
            source: "graphic",
            path: "/v/s1__c1.mp4",
            screenSig: screenSig(chart!),
        });
        expect(timeline!.visual?.path).toBe("/v/s2__t1.mp4");
        expect(empty!.visual?.path).toBe("/media/own.png");
        // A map whose place is nowhere on the map keeps the picture it had, untouched.
        expect(lost!.visual).toEqual({ kind: "image", source: "ai", path: "/media/harbour.png" });
        expect(state.warnings).toEqual([
            "The chart, map, timeline or stick figures of scene 3 could not be drawn; its shot keeps the picture it had. (Error: This chart has no data to draw.)",
            "The chart, map, timeline or stick figures of scene 4 could not be drawn; its shot keeps the picture it had. (Error: Could not find Atlantis on the map.)",
        ]);
        expect([...runner.status.failed]).toEqual(["s3/c2/graphic", "s4/m1/graphic"]);
    });
});
