// Drawing a stick-figure shot as the application draws it on request (the director's fill, Visuals "Draw" and
// "Redraw", the screen-text redraw): the real drawn-clip wiring in a browser, the native side answering through a
// fake page.

import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Project, type Shot } from "../project/document";
import { listDrawnClipJobs } from "../draw/clips/clipKinds";
import { screenProject } from "../project/screenText";
import { appStore } from "../store/instance";
import { clipRunner, renderGraphic } from "./drawnClips";
import { closePage, fakePage, type Args } from "./page.fixture";

const NARRATION = "Two keepers climbed the old lighthouse every night to light the lamp.";

function project(): Project {
    const p = newProject({ now: () => 1700000000000, random: () => 0.3 });
    p.id = "proj_fig";
    p.sourceMode = "ai-director";
    // Few frames: what is checked is which pictures go in, not the motion.
    p.fps = 4;
    const words = NARRATION.split(" ");
    const shot: Shot = {
        id: "f1",
        footage: "figures",
        visualPrompt: "two keepers and a lighthouse",
        weight: 1,
        fromWord: 0,
        figures: {
            groups: [{ who: "stick", count: 2, fromWord: "keepers" }],
            objects: [
                {
                    name: "lighthouse",
                    picture: { prompt: "a lighthouse, drawn as a simple black marker line drawing" },
                },
            ],
            labels: [],
        },
    };
    p.scenes = [
        {
            id: "s1",
            index: 0,
            narration: NARRATION,
            visualPrompt: "",
            audio: { path: "/a/s1.mp3", durationMs: 2400 },
            words: words.map((word, k) => ({ word, startMs: k * 200, endMs: k * 200 + 180 })),
            shots: [shot],
        },
    ];
    return p;
}

/** A dark square on white, as an image service's line drawing. */
async function drawing(): Promise<ArrayBuffer> {
    const canvas = new OffscreenCanvas(300, 300);
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, 300, 300);
    ctx.fillStyle = "#111111";
    ctx.fillRect(110, 40, 80, 220);
    return (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer();
}

/** Dark pixels above the ground in the right half of a JPEG frame, where the object stands beside the figures. */
async function darkRightHalf(jpeg: ArrayBuffer): Promise<number> {
    const bitmap = await createImageBitmap(new Blob([jpeg], { type: "image/jpeg" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(bitmap, 0, 0);
    const [x, y] = [Math.round(canvas.width * 0.55), Math.round(canvas.height * 0.15)];
    const { data } = ctx.getImageData(x, y, Math.round(canvas.width * 0.4), Math.round(canvas.height * 0.55));
    let dark = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i]! + data[i + 1]! + data[i + 2]! < 240) dark++;
    return dark;
}

afterEach(() => {
    appStore.setState({ project: undefined });
    closePage();
});

const graphicJob = (p: Project) => listDrawnClipJobs(screenProject(p)).find((j) => j.kind === "graphic");

describe("the renderer's fonts", () => {
    it("are made known to the page before the first card is drawn", async () => {
        const page = fakePage({
            list_fonts: () => [
                { family: "Lumarro Test Face", path: "/fonts/test.ttf", scripts: [], rtl: false, variable: true },
            ],
            graphic_frame: () => null,
            graphic_finish: ({ sceneId }: Args) => ({ kind: "video", source: "graphic", path: `/v/${sceneId}.mp4` }),
        });
        const p = project();
        p.scenes[0]!.shots = [
            { id: "c1", footage: "motion-graphic", visualPrompt: "", weight: 1, graphicText: "Every night" },
        ];
        appStore.setState({ project: p });
        await clipRunner.drawPendingClips();
        const names = page.calls.map((c) => c.name);
        expect(names.indexOf("list_fonts")).toBeGreaterThanOrEqual(0);
        expect(names.indexOf("list_fonts")).toBeLessThan(names.indexOf("graphic_frame"));
        const rules = document.getElementById("bundled-caption-faces")?.textContent ?? "";
        expect(rules).toContain('font-family: "Lumarro Test Face"');
        expect(rules).toContain('font-family: "Lumarro Test Face Variable"');
    });
});

describe("a stick-figure shot drawn on request", () => {
    it("makes the picture an unknown object asks for, draws it in, and keeps it on a redraw", async () => {
        const png = await drawing();
        const loaded: string[] = [];
        const frames: ArrayBuffer[] = [];
        const page = fakePage({
            image_generate: ({ req }: Args) => ({
                kind: "image",
                source: "ai",
                path: `/v/${(req as Args).sceneId}.png`,
            }),
            __asset: ({ path }: Args) => {
                loaded.push(String(path));
                return png;
            },
            graphic_frame: (_, raw) => void frames.push(raw!.bytes),
            graphic_finish: ({ sceneId }: Args) => ({ kind: "video", source: "graphic", path: `/v/${sceneId}.mp4` }),
        });
        appStore.setState({ project: project() });

        await renderGraphic("s1", "f1");
        expect(page.logs.filter((line) => line.includes("stick-figure picture"))).toEqual([]);
        expect(await darkRightHalf(frames.at(-1)!)).toBeGreaterThan(500);
        const made = appStore.getState().project!;
        expect(page.reqs("image_generate")).toEqual([
            expect.objectContaining({
                sceneId: "fig_f1_0",
                sceneDescription: "a lighthouse, drawn as a simple black marker line drawing",
                imageStyle: "whiteboard-drawing",
            }),
        ]);
        const object = (made.scenes[0]!.shots![0]!.figures as { objects: { picture: { path?: string } }[] })
            .objects[0]!;
        expect(object.picture.path).toBe("/v/fig_f1_0.png");
        expect(loaded).toEqual(["/v/fig_f1_0.png"]);
        expect(made.scenes[0]!.shots![0]!.visual).toMatchObject({ source: "graphic", path: "/v/s1__f1.mp4" });
        // The stored clip is current for the shot as stored, picture included.
        expect(graphicJob(made)?.drawn).toBe(true);

        const firstDrawing = frames.length;
        await renderGraphic("s1", "f1");
        expect(page.reqs("image_generate")).toHaveLength(1);
        expect(frames.length).toBeGreaterThan(firstDrawing);
        expect(await darkRightHalf(frames.at(-1)!)).toBeGreaterThan(500);
        expect(loaded).toEqual(["/v/fig_f1_0.png", "/v/fig_f1_0.png"]);
        expect(page.args("graphic_finish").at(-1)).toMatchObject({ keep: ["/v/s1__f1.mp4"] });
    });
});
