import { describe, expect, it } from "vitest";
import { newProject, type Project, type Shot } from "../../project/document";
import type { FaceRequest } from "../fonts/loadFaces";
import {
    GRAPHIC_FACES,
    planGraphic,
    renderGraphicClip,
    screenSig,
    type GraphicDeps,
    type GraphicDrawer,
} from "./graphicClip";

function project(shots: Shot[]): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 0;
    p.scenes = [
        { id: "s1", index: 0, narration: "Rain fell on the plains", visualPrompt: "", durationMs: 6000, shots },
    ];
    return p;
}

const chartShot = (over: Partial<Shot> = {}): Shot => ({
    id: "c1",
    footage: "chart",
    visualPrompt: "",
    weight: 1,
    chart: { title: "Rainfall", points: [{ label: "May", value: 3 }] } as never,
    ...over,
});

function fakes(drawers: GraphicDrawer[]) {
    const seen = {
        faces: [] as FaceRequest[][],
        frames: [] as number[],
        finishes: [] as unknown[][],
        drawn: [] as number[],
        planned: [] as unknown[],
    };
    const deps: GraphicDeps = {
        drawers,
        loadFaces: async (faces) => {
            seen.faces.push([...faces]);
        },
        bridge: {
            frame: async (_job, index) => {
                seen.frames.push(index);
            },
            finish: async (...args) => {
                seen.finishes.push(args);
                return { kind: "video", source: "graphic", path: "/v/s1__c1.mp4" };
            },
            discard: async () => undefined,
        },
        openProjectId: () => "p1",
        makeCanvas: () => ({ canvas: {} as never, encode: async () => new ArrayBuffer(1) }),
        yieldToPage: async () => undefined,
        now: () => 0,
        newJobId: () => "gjob",
    };
    return { deps, seen };
}

const chartDrawer = (seenPlans: unknown[]): GraphicDrawer => ({
    footage: "chart",
    plan: (_project, shot, shotMs, extra) => {
        seenPlans.push({ title: (shot.chart as { title: string }).title, shotMs, extra });
        return { width: 1920, height: 1080, clipMs: 1000, draw: () => undefined, jpeg: true };
    },
});

describe("drawn footage", () => {
    it("refuses a footage no drawer draws, before loading any face", async () => {
        const { deps, seen } = fakes([]);
        for (const footage of ["map", "figures"])
            await expect(planGraphic(deps, project([]), chartShot({ footage }), 3000)).rejects.toThrow(
                `A ${footage} shot is not drawn by the app.`,
            );
        expect(seen.faces).toEqual([]);
    });

    it("plans with the drawer after the graphic faces load, and streams the plan into the shot's visual", async () => {
        const plans: unknown[] = [];
        const { deps, seen } = fakes([chartDrawer(plans)]);
        const shot = chartShot({ visual: { kind: "image", source: "ai", path: "/v/s1__c1.png" } });
        const translated: GraphicDeps = {
            ...deps,
            screenShot: (_p, s) => ({ ...s, chart: { ...(s.chart as object), title: "Lluvia" } as never }),
        };
        const visual = await renderGraphicClip(translated, project([shot]), project([shot]).scenes[0]!, shot);
        expect(seen.faces).toEqual([GRAPHIC_FACES]);
        // The only shot of a 6 s scene lasts 6 s; the drawer sees the converted words.
        expect(plans).toEqual([{ title: "Lluvia", shotMs: 6000, extra: undefined }]);
        // fps 0 counts as 30: 1000 ms are 31 frames.
        expect(seen.frames).toHaveLength(31);
        expect(seen.finishes).toEqual([["p1", "s1__c1", "gjob", 30, ["/v/s1__c1.png"], false]]);
        expect(visual).toEqual({
            kind: "video",
            source: "graphic",
            path: "/v/s1__c1.mp4",
            screenSig: screenSig(translated.screenShot!(project([shot]), shot)),
        });
    });

    it("signs the words the graphic shows, not the rest of the shot", () => {
        const base = screenSig(chartShot());
        expect(base).toMatch(/^2:[0-9a-z]+$/);
        expect(screenSig(chartShot({ visualPrompt: "other", weight: 3 }))).toBe(base);
        expect(
            screenSig(chartShot({ chart: { title: "Snowfall", points: [{ label: "May", value: 3 }] } as never })),
        ).not.toBe(base);
        expect(screenSig(chartShot({ chart: undefined }))).toBe("0:" + (2166136261).toString(36));
    });

    it.each<[string, Partial<Shot>, boolean]>([
        ["a titled chart", { chart: { title: "Rainfall", points: [{ value: 3 }] } as never }, false],
        ["an untitled chart", { chart: { points: [{ value: 3 }] } as never }, true],
        ["an untitled timeline", { footage: "timeline", timeline: { events: [{ when: "1961" }] } }, true],
        ["a labelled map", { footage: "map", map: { kind: "focus", places: ["Peru"], label: "Peru" } }, false],
        ["an unlabelled map", { footage: "map", map: { kind: "focus", places: ["Peru"], label: " " } }, true],
        ["a figure scene", { footage: "figures", figures: { objects: [] } as never }, false],
    ])("signs the picture prompt of %s only when it is shown as the title", (_, over, shown) => {
        const sig = (visualPrompt: string) => screenSig(chartShot({ ...over, visualPrompt }));
        expect(sig("Rain by month") !== sig("Snow by month")).toBe(shown);
    });

    it("plans drawn footage in the frame size of the aspect ratio, raising their sentences", async () => {
        const project = newProject({ now: () => 1 } as never);
        const deps = { loadFaces: async () => undefined };
        const bars = chartShot({ chart: { kind: "bar", points: [{ value: 1 }, { value: 2 }] } });
        expect(await planGraphic(deps, { ...project, aspectRatio: "9:16" }, bars, 5000)).toMatchObject({
            width: 1080,
            height: 1920,
            clipMs: 5000,
            jpeg: false,
        });
        await expect(planGraphic(deps, project, chartShot({ chart: undefined }), 5000)).rejects.toThrow(
            "This chart has no data to draw.",
        );
        await expect(planGraphic(deps, project, chartShot({ footage: "map" }), 5000)).rejects.toThrow(
            "This map has no places to show.",
        );
    });
});
