import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden, pixelHash } from "../testing/golden";
import { drawHook, HOOK_PAINTERS, hookFaces, redactedPaper, softCopy, type HookPictures } from "./drawHook";

/** The hook styles, in the golden sheet's order. */
const HOOK_STYLE_IDS = Object.keys(HOOK_PAINTERS);
import type { HookInputs } from "./hookInputs";

// One sheet: every style at three times (before, just after and well after the hit), 320 × 180 each.
const W = 320;
const H = 180;
const TIMES = [1200, 1900, 3000];

/** A picture of our own: a sky, a ground and a sun. */
function picture(): AnyCanvas {
    const c = makeCanvas(640, 360);
    const ctx = context2d(c);
    const sky = ctx.createLinearGradient(0, 0, 0, 360);
    sky.addColorStop(0, "#2a5d9f");
    sky.addColorStop(1, "#f0b36b");
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, 640, 360);
    ctx.fillStyle = "#fff3c4";
    ctx.beginPath();
    ctx.arc(430, 150, 60, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = "#203a22";
    ctx.fillRect(0, 250, 640, 110);
    return c;
}

const inputs = (style: string): HookInputs => ({
    v: 2,
    style,
    lead: "In 1969 they waited",
    punch: style === "countdown" ? "90 seconds" : style === "number" ? "1,500 days" : "Forty years",
    sub: "and nobody came",
    ...(style === "rapid-fire" ? { beats: ["Fire", "Flood", "Silence"] } : {}),
    pictures: ["sky.png"],
    accent: "#ffcc00",
    bg: "#101018",
    latin: true,
    rtl: false,
    font: "Arial",
    w: W,
    h: H,
    clipMs: 4000,
});

function loaded(style: string): HookPictures {
    const p = picture();
    const out: HookPictures = { pictures: [p] };
    if (style === "focus") out.soft = softCopy(p);
    if (style === "redacted") out.paper = redactedPaper(W, H);
    return out;
}

describe("opening hook styles", () => {
    beforeAll(async () => {
        await loadFaces(hookFaces({ latin: true, font: "Arial" }));
    });

    it("paints the cold open's line in Inter's own italic, not a slanted upright face", () => {
        const italic = [...document.fonts].filter(
            (f) => f.family.replace(/"/g, "") === "Inter" && f.style === "italic" && f.weight === "500",
        );
        expect(italic.length).toBeGreaterThan(0);
        expect(italic.every((f) => f.status === "loaded")).toBe(true);
    });

    it("draw each style at three times as the golden sheet shows, the same again when drawn again", async () => {
        const sheet = makeCanvas(W * TIMES.length, H * HOOK_STYLE_IDS.length);
        const s = context2d(sheet);
        const frame = makeCanvas(W, H);
        const ctx = context2d(frame);
        for (const [row, style] of HOOK_STYLE_IDS.entries()) {
            const p = loaded(style);
            for (const [col, t] of TIMES.entries()) {
                drawHook(ctx, inputs(style), t, p);
                s.drawImage(frame, col * W, row * H);
            }
            drawHook(ctx, inputs(style), TIMES[0]!, p);
            const first = await pixelHash(frame);
            drawHook(ctx, inputs(style), TIMES[2]!, p);
            drawHook(ctx, inputs(style), TIMES[0]!, p);
            expect(await pixelHash(frame), style).toBe(first);
        }
        await expectGolden("hook-styles", sheet);
    });
});
