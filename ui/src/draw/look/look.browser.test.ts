import { describe, expect, it } from "vitest";
import { LOOK_PRESETS, previewSteps, readLook, type Look } from "../../tables/looks";
import { context2d, makeCanvas } from "../canvas";
import { placeLookFilter } from "./lookFilter";
import { paintLookOverlay } from "./lookOverlay";

/** The preview steps applied to one colour by hand: linear table lookups and 4×5 matrices, then the strength mix. */
function expected(look: Look, rgb: number[]): number[] {
    const { steps, blend } = previewSteps(look);
    let c = rgb.map((v) => v / 255);
    const lookup = (t: number[], v: number) => {
        const x = Math.max(0, Math.min(1, v)) * (t.length - 1);
        const k = Math.min(t.length - 2, Math.floor(x));
        return t[k]! + (t[k + 1]! - t[k]!) * (x - k);
    };
    for (const s of steps) {
        if (s.kind === "table") c = [lookup(s.r, c[0]!), lookup(s.g, c[1]!), lookup(s.b, c[2]!)];
        else {
            const m = s.values;
            c = [0, 1, 2].map((r) =>
                Math.max(
                    0,
                    Math.min(1, m[r * 5]! * c[0]! + m[r * 5 + 1]! * c[1]! + m[r * 5 + 2]! * c[2]! + m[r * 5 + 4]!),
                ),
            );
        }
    }
    return c.map((v, i) => 255 * (blend * v + (1 - blend) * (rgb[i]! / 255)));
}

const SWATCHES = [
    [20, 30, 40],
    [128, 128, 128],
    [200, 60, 40],
    [40, 160, 220],
    [240, 230, 210],
];

function svgHost(): SVGSVGElement {
    const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    svg.setAttribute("width", "0");
    svg.setAttribute("height", "0");
    svg.style.position = "absolute";
    document.body.appendChild(svg);
    return svg;
}

describe("the look filter in the browser", () => {
    const svg = svgHost();
    const cases = LOOK_PRESETS.filter((p) => p.id !== "none").flatMap((p) => [
        [p.id, 1],
        [p.id, 0.4],
    ]) as [string, number][];

    it.each(cases)("%s at strength %f colours each swatch as its steps say", async (preset, strength) => {
        const look = readLook({ preset, strength });
        const filter = placeLookFilter(svg, `t-${preset}`, look);
        expect(filter).toBe(`url(#t-${preset})`);
        const src = makeCanvas(SWATCHES.length * 8, 8);
        const sctx = context2d(src);
        SWATCHES.forEach((c, i) => {
            sctx.fillStyle = `rgb(${c.join(",")})`;
            sctx.fillRect(i * 8, 0, 8, 8);
        });
        const out = document.createElement("canvas");
        out.width = src.width;
        out.height = src.height;
        document.body.appendChild(out);
        const ctx = out.getContext("2d")!;
        ctx.filter = filter;
        ctx.drawImage(src, 0, 0);
        const data = ctx.getImageData(0, 0, out.width, out.height).data;
        SWATCHES.forEach((c, i) => {
            const at = (4 * out.width + i * 8 + 4) * 4;
            const got = [data[at]!, data[at + 1]!, data[at + 2]!];
            const want = expected(look, c);
            got.forEach((v, ch) =>
                expect(Math.abs(v - want[ch]!), `${c} channel ${ch}: ${got} vs ${want}`).toBeLessThanOrEqual(3),
            );
        });
        out.remove();
    });

    it("has nothing to apply without a grade", () => {
        expect(placeLookFilter(svg, "t-none", readLook({ preset: "none" }))).toBe("none");
        expect(placeLookFilter(svg, "t-zero", readLook({ preset: "noir", strength: 0 }))).toBe("none");
    });
});

function frame(look: unknown, aspect: string, w: number, h: number, tMs = 0) {
    const canvas = makeCanvas(w, h);
    const ctx = context2d(canvas);
    ctx.fillStyle = "rgb(128,128,128)";
    ctx.fillRect(0, 0, w, h);
    paintLookOverlay(ctx, { look, aspectRatio: aspect, w, h, tMs });
    return ctx.getImageData(0, 0, w, h).data;
}

const px = (d: Uint8ClampedArray, w: number, x: number, y: number) => d[(y * w + x) * 4]!;

describe("the live look overlay", () => {
    it.each([
        ["soft", 0.711],
        ["strong", 0.905],
    ])("a %s vignette leaves the centre and darkens the corners by about %f", (vignette, alpha) => {
        for (const [w, h] of [
            [960, 540],
            [540, 960],
        ] as const) {
            const d = frame({ vignette }, w > h ? "16:9" : "9:16", w, h);
            expect(px(d, w, w / 2, h / 2)).toBeGreaterThanOrEqual(127);
            for (const [x, y] of [
                [0, 0],
                [w - 1, 0],
                [0, h - 1],
                [w - 1, h - 1],
            ] as const) {
                expect(Math.abs(px(d, w, x, y) - 128 * (1 - alpha)), `${w}x${h} ${x},${y}`).toBeLessThanOrEqual(4);
            }
        }
    });

    it("puts bars of 12.81 % of the height on a 16:9 frame, none on 9:16", () => {
        const d = frame({ letterbox: true }, "16:9", 1920, 1080);
        const bar = 0.1281 * 1080;
        for (const y of [0, Math.floor(bar) - 1, 1080 - Math.floor(bar), 1079]) expect(px(d, 1920, 100, y)).toBe(0);
        for (const y of [Math.ceil(bar) + 1, 540, 1080 - Math.ceil(bar) - 2]) expect(px(d, 1920, 100, y)).toBe(128);
        const tall = frame({ letterbox: true }, "9:16", 540, 960);
        expect(px(tall, 540, 10, 0)).toBe(128);
        expect(px(tall, 540, 10, 959)).toBe(128);
    });

    it("moves the grain every 1/24 s, keeps its mean, and heavy grain spreads wider than fine", () => {
        const spread = (d: Uint8ClampedArray) => {
            let sum = 0;
            let sq = 0;
            const n = d.length / 4;
            for (let i = 0; i < d.length; i += 4) {
                sum += d[i]!;
                sq += d[i]! ** 2;
            }
            return { mean: sum / n, sd: Math.sqrt(sq / n - (sum / n) ** 2) };
        };
        const fine = frame({ grain: "fine" }, "16:9", 320, 180, 0);
        const heavy = frame({ grain: "heavy" }, "16:9", 320, 180, 0);
        expect(Math.abs(spread(fine).mean - 128)).toBeLessThan(3);
        expect(spread(fine).sd).toBeGreaterThan(2);
        expect(spread(heavy).sd).toBeGreaterThan(spread(fine).sd * 1.4);
        const same = (a: Uint8ClampedArray, b: Uint8ClampedArray) =>
            a.length === b.length && a.every((v, i) => v === b[i]);
        expect(same(frame({ grain: "fine" }, "16:9", 320, 180, 40), fine)).toBe(true);
        expect(same(frame({ grain: "fine" }, "16:9", 320, 180, 42), fine)).toBe(false);
        // The tile repeats every 160 px from the frame's grain position.
        const at = (d: Uint8ClampedArray, x: number, y: number) => px(d, 320, x, y);
        const next = frame({ grain: "fine" }, "16:9", 320, 180, 42);
        expect(at(next, 79 + 5, 89 + 5)).toBe(at(fine, 5, 5));
    });

    it("paints a frame the same after frames of other sizes and settings", () => {
        const look = { grain: "heavy", vignette: "strong" };
        const first = frame(look, "16:9", 320, 180, 500);
        for (const [w, h, v] of [
            [180, 320, "strong"],
            [960, 540, "soft"],
            [321, 180, "strong"],
            [640, 360, "strong"],
            [100, 100, "soft"],
            [320, 180, "soft"],
        ] as const)
            frame({ grain: "fine", vignette: v }, "16:9", w, h, 500);
        const again = frame(look, "16:9", 320, 180, 500);
        expect(again.every((v, i) => v === first[i])).toBe(true);
    });

    it("draws nothing for a look without a finish", () => {
        const d = frame({ preset: "cinematic", grain: "off", vignette: "off" }, "16:9", 64, 36);
        expect(d.every((v, i) => (i % 4 === 3 ? v === 255 : v === 128))).toBe(true);
    });
});
