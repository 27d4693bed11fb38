// The live stage painted in a real browser engine: checked by properties of the pixels, with tolerances.
import { describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../draw/canvas";
import { SLICE_BANDS, type Source } from "../draw/live/paintLive";
import { newClip, newProject, newScene, type Clip, type Project, type Shot } from "../project/document";
import { placedShots } from "../timeline/captionsAndCuts";
import { cameraFor } from "../project/camera";
import { liveFrameAt } from "./liveStage";
import type { LivePaint } from "../draw/clips/livePainters";
import { paintLiveFrame, type LiveSources } from "./livePaint";

const clock = { now: () => 1, random: () => 0.5 };
const W = 160;
const H = 90;

/** A picture whose red channel is its column and green its row (256 × 144, the frame's shape). */
function coordinates(): Source {
    const canvas = makeCanvas(256, 144);
    const ctx = context2d(canvas);
    const img = ctx.createImageData(256, 144);
    for (let y = 0; y < 144; y++)
        for (let x = 0; x < 256; x++) {
            const i = (y * 256 + x) * 4;
            img.data[i] = x;
            img.data[i + 1] = y;
            img.data[i + 3] = 255;
        }
    ctx.putImageData(img, 0, 0);
    return { source: canvas, width: 256, height: 144 };
}

function solid(colour: string): Source {
    const canvas = makeCanvas(64, 36);
    const ctx = context2d(canvas);
    ctx.fillStyle = colour;
    ctx.fillRect(0, 0, 64, 36);
    return { source: canvas, width: 64, height: 36 };
}

function project(shots: Shot[], fields: Partial<Project> = {}): Project {
    const p = newProject(clock);
    p.sourceMode = "ai-director";
    p.fps = 30;
    const s = newScene("one two three four five six seven eight.", "", 0, clock);
    s.audio = { path: "/a.mp3", durationMs: 4000 };
    s.words = s.narration.split(" ").map((word, k) => ({ word, startMs: k * 500, endMs: k * 500 + 400 }));
    s.shots = shots.map((sh, k) => ({ ...sh, fromWord: k * 4 }));
    p.scenes = [s];
    p.caption = { ...p.caption, enabled: false };
    return { ...p, ...fields };
}

const shot = (id: string, fields: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "p",
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/${id}.png` },
    animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
    ...fields,
});

function paint(p: Project, t: number, pictures: Record<string, Source>) {
    const canvas = makeCanvas(W, H);
    const ctx = context2d(canvas);
    const sources: LiveSources = { picture: (path) => pictures[path] };
    paintLiveFrame(ctx, W, H, p, liveFrameAt(p, t), sources);
    return ctx.getImageData(0, 0, W, H).data;
}

const px = (data: Uint8ClampedArray, x: number, y: number) => {
    const i = (y * W + x) * 4;
    return [data[i]!, data[i + 1]!, data[i + 2]!];
};

/** The picture's left and top edge in view, read back from the coordinate picture's first pixel. */
function edges(data: Uint8ClampedArray, sw: number, sh: number) {
    const [r, g] = px(data, 0, 0);
    return { sx: r! + 0.5 - (0.5 * sw) / W, sy: g! + 0.5 - (0.5 * sh) / H };
}

describe("the live stage in the browser", () => {
    it.each([300, 900, 1400, 2600])("the crop of a keyed move at %d ms is within 1 px of the camera's view", (t) => {
        const keys = [
            { ms: 200, zoom: 1, x: 0.5, y: 0.5 },
            { ms: 1600, zoom: 1.8, x: 0.85, y: 0.2 },
            { ms: 3000, zoom: 1.3, x: 0.1, y: 0.9 },
        ];
        // Keys given as times, with focus points that come out as the pan fractions the render request sends.
        const p = project([shot("a", { animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1, keys } } })]);
        const frame = liveFrameAt(p, t);
        const { atMs, lengthMs } = frame.current!;
        const view = cameraFor(p.scenes[0]!.shots![0]!.animation!.kenBurns, [], 0, lengthMs).at(atMs);
        const want = { zoom: view.z, x: view.px, y: view.py };
        const sw = 256 / want.zoom;
        const sh = 144 / want.zoom;
        const got = edges(paint(p, t, { "/a.png": coordinates() }), sw, sh);
        expect(Math.abs(got.sx - (256 - sw) * want.x)).toBeLessThanOrEqual(1);
        expect(Math.abs(got.sy - (144 - sh) * want.y)).toBeLessThanOrEqual(1);
    });

    it("a dissolve half way is the mean of both pictures", () => {
        const p = project([shot("a"), shot("b", { transition: "dissolve" })]);
        const half = placedShots(p)[1]!.startMs + 300;
        const data = paint(p, half, { "/a.png": solid("#ff2000"), "/b.png": solid("#0040ff") });
        for (const [x, y] of [
            [10, 10],
            [80, 45],
            [150, 80],
        ] as const) {
            const [r, g, b] = px(data, x, y);
            expect(Math.abs(r! - 128)).toBeLessThanOrEqual(3);
            expect(Math.abs(g! - 48)).toBeLessThanOrEqual(3);
            expect(Math.abs(b! - 128)).toBeLessThanOrEqual(3);
        }
    });

    it("slices tear the previous picture into 8 bands", () => {
        const p = project([shot("a"), shot("b", { transition: "slice" })]);
        const cut = placedShots(p)[1]!.startMs;
        const data = paint(p, cut + 130, { "/a.png": solid("#ff0000"), "/b.png": solid("#0000ff") });
        const bandOf = (y: number) => (px(data, W / 4, y)[0]! > 128 ? "old" : "new");
        const rows = Array.from({ length: SLICE_BANDS }, (_, i) => bandOf(Math.floor(((i + 0.5) * H) / SLICE_BANDS)));
        expect(rows).toEqual(["old", "new", "old", "new", "old", "new", "old", "new"]);
        // Across the frame from the other side, the bands swap.
        expect(px(data, W - W / 4, Math.floor(H / 16))[2]).toBeGreaterThan(128);
    });

    it("a plain cut pushes the frame in by 1 + 0.08 × punch", () => {
        const p = project([shot("a"), shot("b", { transition: "none" })], { cutPunch: 1 });
        const cut = placedShots(p)[1]!.startMs;
        const data = paint(p, cut, { "/a.png": coordinates(), "/b.png": coordinates() });
        const scale = 1.08;
        const sw = 256 / scale;
        const got = edges(data, sw, 144 / scale);
        expect(Math.abs(got.sx - (256 - sw) / 2)).toBeLessThanOrEqual(1);
        const settled = edges(paint(p, cut + 300, { "/a.png": coordinates(), "/b.png": coordinates() }), 256, 144);
        expect(Math.abs(settled.sx)).toBeLessThanOrEqual(1);
    });

    it("a drawn clip that ends 2 s or more before its shot holds its last frame and pushes it in by up to 4 %", () => {
        // One 4000 ms shot drawn by a painter whose clip lasts 1000 ms: the push runs from 1000 ms to the shot's end.
        const p = project([shot("a", { footage: "motion-graphic", visual: undefined, graphicText: "A card" })]);
        p.director = { ...p.director, transitionsEnabled: false };
        const picture = coordinates();
        const drawn = (clipMs: number): LivePaint =>
            Object.assign(
                (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D, w: number, h: number) =>
                    ctx.drawImage(picture.source, 0, 0, w, h),
                { clipMs },
            );
        const paintWith = (t: number, clipMs: number) => {
            const canvas = makeCanvas(W, H);
            const ctx = context2d(canvas);
            const sources: LiveSources = {
                picture: () => undefined,
                painters: (_, r) => (r === "picture" ? [drawn(clipMs)] : []),
            };
            paintLiveFrame(ctx, W, H, p, liveFrameAt(p, t), sources);
            return ctx.getImageData(0, 0, W, H).data;
        };
        const leftEdge = (t: number, clipMs: number, scale: number) =>
            edges(paintWith(t, clipMs), 256 / scale, 144 / scale).sx;
        for (const [t, scale] of [
            [500, 1],
            [2500, 1.02],
            [3990, 1.04],
        ] as const)
            expect(Math.abs(leftEdge(t, 1000, scale) - (256 - 256 / scale) / 2)).toBeLessThanOrEqual(1);
        // A clip that ends less than 2 s before the shot does not push.
        expect(Math.abs(leftEdge(3990, 2500, 1))).toBeLessThanOrEqual(1);
    });

    it("a held clip entered part-way pushes in from where it stops in the shot, not from its file's length", () => {
        // A 2000 ms drawn clip entered 1000 ms in stops 1000 ms into the 4000 ms shot: the push runs from 1000 ms.
        const p = project([
            shot("a", { visual: { kind: "video", source: "graphic", path: "/clip.mp4" }, sourceInMs: 1000 }),
        ]);
        p.director = { ...p.director, transitionsEnabled: false };
        const picture = coordinates();
        const asked: number[] = [];
        const sources: LiveSources = {
            picture: () => undefined,
            video: (_path, atMs) => (asked.push(atMs), { ...picture, lengthMs: 2000 }),
        };
        const leftEdgeAt = (t: number, scale: number) => {
            const canvas = makeCanvas(W, H);
            const ctx = context2d(canvas);
            paintLiveFrame(ctx, W, H, p, liveFrameAt(p, t), sources);
            return edges(ctx.getImageData(0, 0, W, H).data, 256 / scale, 144 / scale).sx;
        };
        expect(Math.abs(leftEdgeAt(2500, 1.02) - (256 - 256 / 1.02) / 2)).toBeLessThanOrEqual(1);
        expect(asked.at(-1)).toBe(3500);
    });

    it("lays the layer clips over the frame: a picture at its place and width, a text entering from below", () => {
        const blue = solid("#0000ff");
        const p = project([shot("a")]);
        p.director = { ...p.director, transitionsEnabled: false };
        const clip = (fields: Partial<Clip>) => ({ ...newClip({ kind: "text", durationMs: 4000 }, clock), ...fields });
        p.tracks = [
            {
                id: "t",
                kind: "overlay",
                name: "Overlay 1",
                muted: false,
                locked: false,
                clips: [
                    clip({ kind: "image", path: "/o.png", x: 0.25, y: 0.5, scale: 0.5, fadeMs: 0, startMs: 0 }),
                    clip({ text: "HELLO", x: 0.75, y: 0.5, scale: 0.7, animationPreset: "fade-up", color: "#ffffff" }),
                ],
            },
        ];
        p.caption = { ...p.caption, size: 200 };
        const pictures = { "/a.png": solid("#000000"), "/o.png": blue };
        const settled = paint(p, 2000, pictures);
        // The picture: half the frame's width, its own shape, centred a quarter in.
        expect(px(settled, 40, 45)[2]).toBeGreaterThan(250);
        expect(px(settled, 40, 25)[2]).toBeGreaterThan(250);
        expect(px(settled, 40, 15)[2]).toBeLessThan(5);
        expect(px(settled, 84, 45)[2]).toBeLessThan(5);
        /** The middle row of the text's white pixels, and how white they are at most. */
        const text = (data: Uint8ClampedArray) => {
            let rows = 0;
            let n = 0;
            let most = 0;
            for (let y = 0; y < H; y++)
                for (let x = W / 2; x < W; x++) {
                    const [r, , b] = px(data, x, y);
                    if (r! > 40 && b! > 40) {
                        rows += y;
                        n++;
                        most = Math.max(most, r!);
                    }
                }
            return { y: rows / Math.max(n, 1), most };
        };
        const still = text(settled);
        expect(Math.abs(still.y - H / 2)).toBeLessThanOrEqual(2);
        // 200 ms into its 400 ms entrance: half as opaque, and 4 % of the height below its place.
        const entering = text(paint(p, 200, pictures));
        expect(Math.abs(entering.y - still.y - 0.04 * H)).toBeLessThanOrEqual(1);
        expect(entering.most).toBeGreaterThan(100);
        expect(entering.most).toBeLessThan(160);
    });

    it("the spoken word is picked out in the highlight colour", () => {
        const p = project([shot("a")]);
        p.caption = {
            ...p.caption,
            enabled: true,
            wordsPerCaption: 2,
            size: 200,
            outlineSize: 0,
            color: "#ffffff",
            highlight: "#ff0000",
            highlightStyle: "text_color",
            highlightCurrentWord: true,
            position: "center",
            animation: "none",
        };
        const black = solid("#000000");
        const count = (data: Uint8ClampedArray, from: number, to: number) => {
            let red = 0;
            let white = 0;
            for (let y = 0; y < H; y++)
                for (let x = from; x < to; x++) {
                    const [r, g] = px(data, x, y);
                    if (r! > 200 && g! < 60) red++;
                    else if (r! > 200 && g! > 200) white++;
                }
            return { red, white };
        };
        const first = paint(p, 100, { "/a.png": black }); // "one two": "one" is spoken
        const second = paint(p, 600, { "/a.png": black }); // "two" is spoken
        expect(count(first, 0, W / 2).red).toBeGreaterThan(20);
        expect(count(first, W / 2, W).red).toBe(0);
        expect(count(first, W / 2, W).white).toBeGreaterThan(20);
        expect(count(second, 0, W / 2).red).toBe(0);
        expect(count(second, W / 2, W).red).toBeGreaterThan(20);
    });

    it("the colour look's filter goes on pictures, never on cards; its overlay goes over the whole frame", () => {
        const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
        svg.innerHTML =
            '<filter id="no-red" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" ' +
            'values="0 0 0 0 0  0 1 0 0 0  0 0 1 0 0  0 0 0 1 0"/></filter>';
        document.body.appendChild(svg);
        const p = project(
            [shot("a"), shot("b", { footage: "motion-graphic", visual: undefined, graphicText: "A card" })],
            { look: { preset: "none", strength: 1, grain: "none", vignette: "strong", letterbox: false } },
        );
        p.director = { ...p.director, transitionsEnabled: false };
        const red: LivePaint = (ctx, w, h) => {
            ctx.fillStyle = "#ff0000";
            ctx.fillRect(0, 0, w, h);
        };
        const sources: LiveSources = {
            picture: () => solid("#ff0000"),
            painters: (s, role) => (role === "picture" && s.shot.footage === "motion-graphic" ? [red] : []),
        };
        const paintAt = (t: number) => {
            // A canvas of the page, where the filter's address resolves.
            const canvas = document.createElement("canvas");
            canvas.width = W;
            canvas.height = H;
            const ctx = canvas.getContext("2d")!;
            paintLiveFrame(ctx, W, H, p, liveFrameAt(p, t), sources, "url(#no-red)");
            return ctx.getImageData(0, 0, W, H).data;
        };
        const [, card] = placedShots(p);
        const picture = paintAt(100);
        const drawn = paintAt(card!.startMs + 100);
        expect(px(picture, W / 2, H / 2)[0]).toBeLessThan(10);
        expect(px(drawn, W / 2, H / 2)[0]).toBeGreaterThan(245);
        // The strong vignette darkens the card's corners as well.
        expect(px(drawn, 0, 0)[0]).toBeLessThan(px(drawn, W / 2, H / 2)[0]! * 0.5);
        svg.remove();
    });
});
