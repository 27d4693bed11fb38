import { afterEach, describe, expect, it } from "vitest";
import { defaultCaption } from "../../project/document";
import { blurredCopy, canvasFilterWorks, useCanvasFilter } from "../blur";
import { context2d, makeCanvas } from "../canvas";
import { cardSpec } from "../card/cardInputs";
import { drawCardFrame, prepareCardAssets } from "../card/drawCardFrame";
import { pixelHash } from "../testing/golden";
import { loadPicture, type PictureDeps } from "./loadPicture";

async function pngOf(w: number, h: number): Promise<Blob> {
    const c = makeCanvas(w, h) as OffscreenCanvas;
    const ctx = context2d(c);
    ctx.fillStyle = "#ff0000";
    ctx.fillRect(0, 0, w / 2, h);
    ctx.fillStyle = "#0000ff";
    ctx.fillRect(w / 2, 0, w / 2, h);
    return c.convertToBlob({ type: "image/png" });
}

function deps(
    answers: (() => Promise<Response>)[],
): PictureDeps & { waits: number[]; urls: string[]; stills: [string, number][] } {
    const d = {
        waits: [] as number[],
        urls: [] as string[],
        stills: [] as [string, number][],
        url: (path: string) => `asset:${path}`,
        videoFrame: async (path: string, atMs: number) => {
            d.stills.push([path, atMs]);
            if (path.endsWith(".bad")) throw new Error("ffmpeg could not read the video");
            return `/thumbs/frames/${atMs}.jpg`;
        },
        fetch: async (url: string) => {
            d.urls.push(url);
            return answers.shift()!();
        },
        wait: async (ms: number) => {
            d.waits.push(ms);
        },
    };
    return d;
}

afterEach(() => useCanvasFilter(undefined));

describe("loadPicture", () => {
    it("tries three times, 400 and 800 ms apart, and shrinks a large picture", async () => {
        const png = await pngOf(400, 200);
        const d = deps([
            async () => new Response("", { status: 404 }),
            async () => new Response(new Blob([])),
            async () => new Response(png),
        ]);
        const bitmap = await loadPicture(d, "/p/a.png", 100, 50);
        expect(d.waits).toEqual([400, 800]);
        expect(d.urls).toEqual(["asset:/p/a.png", "asset:/p/a.png", "asset:/p/a.png"]);
        expect([bitmap.width, bitmap.height]).toEqual([130, 65]);
    });

    it("names the last failure after the third attempt", async () => {
        const d = deps([
            async () => new Response("x", { status: 500 }),
            async () => new Response("x", { status: 500 }),
            async () => new Response(new Blob([])),
        ]);
        await expect(loadPicture(d, "/p/b.png", 10, 10)).rejects.toThrow(
            "Could not load the picture /p/b.png: the file is empty",
        );
    });

    it.each([
        { atMs: 1499.6, asked: 1500 },
        { atMs: -20, asked: 0 },
    ])("loads a video's frame at $atMs ms as the still taken at $asked ms", async ({ atMs, asked }) => {
        const png = await pngOf(40, 20);
        const d = deps([async () => new Response(png)]);
        const bitmap = await loadPicture(d, "/p/clip.mp4", 40, 20, atMs);
        expect(d.stills).toEqual([["/p/clip.mp4", asked]]);
        expect(d.urls).toEqual([`asset:/thumbs/frames/${asked}.jpg`]);
        expect([bitmap.width, bitmap.height]).toEqual([40, 20]);
    });

    it("names the video when no still can be taken of it, without fetching", async () => {
        const d = deps([]);
        await expect(loadPicture(d, "/p/clip.bad", 10, 10, 0)).rejects.toThrow(
            "Could not load the picture /p/clip.bad: ffmpeg could not read the video",
        );
        expect(d.urls).toEqual([]);
    });
});

describe("blurred copies", () => {
    it.each([true, false])("blur the picture with the canvas filter available: %s", async (filter) => {
        useCanvasFilter(filter);
        const bitmap = await createImageBitmap(await pngOf(64, 16));
        const copy = blurredCopy(bitmap, 64, 16, 4);
        const row = context2d(copy).getImageData(0, 8, 64, 1).data;
        // Far from the edge the colours stay; at the edge red and blue are mixed.
        expect([row[4 * 4], row[4 * 4 + 2]]).toEqual([255, 0]);
        expect(row[4 * 32]).toBeGreaterThan(40);
        expect(row[4 * 32 + 2]).toBeGreaterThan(40);
    });

    it("probes the filter once on an attached canvas", () => {
        expect(canvasFilterWorks()).toBe(true);
    });
});

describe("the footage backdrop", () => {
    it("draws the blurred previous picture, and the glow when it cannot be read", async () => {
        const project = {
            aspectRatio: "16:9" as const,
            cardBackground: "#101018",
            caption: { ...defaultCaption(), size: 64 },
        };
        const spec = cardSpec(
            project,
            { id: "s", footage: "motion-graphic", visualPrompt: "", weight: 1, graphicBackdrop: "footage" },
            3000,
            { previousPicture: "/p/prev.png" },
        );
        const png = await pngOf(640, 360);
        const frame = async (load: () => Promise<ImageBitmap>) => {
            const canvas = makeCanvas(spec.w, spec.h);
            drawCardFrame(context2d(canvas), spec, 500, await prepareCardAssets(spec, load));
            return canvas;
        };
        const shown = await frame(async () => createImageBitmap(png));
        const left = context2d(shown).getImageData(200, 540, 1, 1).data;
        expect(left[0]).toBeGreaterThan(left[2]!);
        const fallback = await frame(async () => {
            throw new Error("gone");
        });
        const glow = makeCanvas(spec.w, spec.h);
        drawCardFrame(
            context2d(glow),
            { ...spec, backdrop: "glow" },
            500,
            await prepareCardAssets({ ...spec, backdrop: "glow" }, async () => createImageBitmap(png)),
        );
        expect(await pixelHash(fallback)).toBe(await pixelHash(glow));
    });
});
