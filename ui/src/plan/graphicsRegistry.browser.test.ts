// A chart shot streamed through the clip streaming with the registry's drawers, in Chromium.
import { describe, expect, it } from "vitest";
import { makeCanvas } from "../draw/canvas";
import { renderGraphicClip, screenSig, type GraphicDeps } from "../draw/clips/graphicClip";
import { loadFaces } from "../draw/fonts/loadFaces";
import { isBlank } from "../draw/testing/golden";
import { newProject, type Project, type Shot } from "../project/document";
import { GRAPHIC_FOOTAGE_DRAWERS } from "./graphicsRegistry";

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
        drawers: GRAPHIC_FOOTAGE_DRAWERS,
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
