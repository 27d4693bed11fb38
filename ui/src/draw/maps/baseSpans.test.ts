import { describe, expect, it } from "vitest";
import { type View } from "./camera";
import { MAX_SHRINK, baseSpans, frameGround, spanAt, spanCovers } from "./baseSpans";

const W = 1920;
const H = 1080;

describe("stretches of a clip sharing one painted base", () => {
    it.each<[string, (t: number) => View, number]>([
        // A camera that holds still needs one base for the whole clip.
        ["a still camera", () => ({ x: 0.3, y: -0.8, width: 0.5 }), 1],
        // A slow push-in of 6 % stays within one base's shrink.
        ["a slow push", (t) => ({ x: 0.3, y: -0.8, width: 0.5 * (1 - (0.06 * t) / 4300) }), 1],
        // A fly from the whole world down to a country zooms 12 times: several bases.
        ["a fly-in", (t) => ({ x: 0.3, y: -0.8, width: 6 * Math.pow(1 / 12, Math.min(1, t / 2000)) }), 27],
        // A pan across a narrow view leaves a base's ground.
        ["a pan", (t) => ({ x: (t / 4300) * 2, y: 0, width: 0.2 }), 12],
    ])("%s", (_, at, most) => {
        const spans = baseSpans(at, 4300, W, H);
        expect(spans[0]!.from).toBe(0);
        expect(spans.length).toBeGreaterThanOrEqual(1);
        expect(spans.length).toBeLessThanOrEqual(most);
        for (let i = 1; i < spans.length; i++) expect(spans[i]!.from).toBeGreaterThan(spans[i - 1]!.from);
        // Every frame of a 30 and a 25 fps clip is copied from its stretch's base, shrunk within bounds.
        for (const fps of [30, 25]) {
            for (let t = 0; t <= 4300; t += 1000 / fps) {
                const { k, box } = frameGround(at(t), W, H);
                const span = spans[spanAt(spans, t)]!;
                expect(spanCovers(span, k, box), `${t} ms`).toBe(true);
                expect(span.k / k).toBeLessThanOrEqual(MAX_SHRINK * 1.05);
                const [x0, y0, x1, y1] = span.box;
                expect((x1 - x0) * (y1 - y0) * span.k * span.k).toBeLessThanOrEqual(2.6 * W * H);
            }
        }
    });
});
