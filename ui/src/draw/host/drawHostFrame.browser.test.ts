import { describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { drawHostFrame } from "./drawHostFrame";
import { hostBox, hostSeed } from "./hostBox";
import type { HostInputs } from "./hostInputs";
import { voiceFrames, voiceFromWords } from "./hostVoice";
import { mouthTrack } from "./mouthTrack";
import { HOST_PRESETS } from "../../tables/characters";

function inputs(place: HostInputs["place"]): HostInputs {
    const words = [
        { word: "Hello", startMs: 0, endMs: 400 },
        { word: "there", startMs: 500, endMs: 900 },
    ];
    return {
        character: "anchor",
        place,
        box: hostBox(place, "16:9"),
        durMs: 1000,
        fps: 30,
        poses: [{ t: 0, pose: "present" }],
        moods: [{ t: 0, mood: "happy" }],
        words,
        seed: hostSeed("scene_1"),
        look: HOST_PRESETS[0]!,
        sceneNumber: 1,
    };
}

/** Alpha of every pixel of a drawn frame, and the columns and rows that hold any ink. */
function drawn(place: HostInputs["place"], tMs: number) {
    const spec = inputs(place);
    const track = mouthTrack(spec, voiceFromWords(spec.words, voiceFrames(spec.durMs, spec.fps), spec.fps));
    const { w, h } = spec.box;
    const ctx = context2d(makeCanvas(w, h));
    // Whatever the canvas held before is cleared: each frame stands alone on transparency.
    ctx.fillStyle = "#ff0000";
    ctx.fillRect(0, 0, w, h);
    drawHostFrame(ctx, spec, track, tMs);
    const data = ctx.getImageData(0, 0, w, h).data;
    const alpha = (x: number, y: number) => data[(y * w + x) * 4 + 3]!;
    let [left, right, top] = [w, -1, h];
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++)
            if (alpha(x, y) > 0) [left, right, top] = [Math.min(left, x), Math.max(right, x), Math.min(top, y)];
    const bottomInk = Array.from({ length: w }, (_, x) => alpha(x, h - 1)).filter((a) => a === 255).length;
    return { w, h, alpha, left, right, top, bottomInk, unit: spec.box.unit };
}

describe("a host frame in Chromium", () => {
    it.each(["left", "right"] as const)(
        "stands on the bottom edge inside its box, transparent around it (%s)",
        (place) => {
            const f = drawn(place, 500);
            expect([f.alpha(0, 0), f.alpha(f.w - 1, 0)]).toEqual([0, 0]);
            // The body reaches the bottom edge; the head's top is well inside the box.
            expect(f.bottomInk).toBeGreaterThan(100 * f.unit);
            expect(f.top).toBeGreaterThan(0);
            expect(f.left).toBeGreaterThan(0);
            expect(f.right).toBeLessThan(f.w - 1);
        },
    );

    it("faces the other way when mirrored: its ink is the left host's, flipped", () => {
        const left = drawn("left", 0);
        const right = drawn("right", 0);
        // Both boxes are 794 wide; the figure stands 390 units from its near edge.
        expect(right.left).toBeCloseTo(left.w - 1 - left.right, -1);
        expect(right.right).toBeCloseTo(left.w - 1 - left.left, -1);
    });
});
