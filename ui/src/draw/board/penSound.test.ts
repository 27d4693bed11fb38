import { describe, expect, it } from "vitest";
import { wavOf } from "../clips/wav";
import { penSound, penSoundWav, type PenState } from "./penSound";

/** A pen that draws from frame 4 on, stops for a while, rubs out and fills: its state at a frame. */
const pen =
    (tool: string) =>
    (k: number): PenState => ({
        drawing: k > 3 && k % 40 < 30,
        x: k * 40 + (k % 7) * 15,
        y: 100 + (k % 3) * 10,
        tool: k % 90 > 80 ? "eraser" : tool,
        fill: k % 5 === 0,
    });

/** The memory Node holds for the test: its heap and the buffers outside it. */
const held = () => {
    const m = (
        globalThis as unknown as { process: { memoryUsage(): { heapUsed: number; arrayBuffers: number } } }
    ).process.memoryUsage();
    return m.heapUsed + m.arrayBuffers;
};

describe("the pen sound as a WAV file", () => {
    it.each(["marker", "pencil", "chalk", "brush", "eraser", "unknown"])(
        "holds the same samples as the pen sound of a short %s board",
        (tool) => {
            const frames = 2.5 * 30 + 1;
            const states = Array.from({ length: frames }, (_, k) => pen(tool)(k));
            const wav = new Uint8Array(penSoundWav(pen(tool), frames, 30, 2.5));
            const samples = penSound(states, 30, 2.5);
            const want = new Uint8Array(wavOf(samples.length, (i) => samples[i]!));
            expect(wav.length).toBe(want.length);
            expect(wav.findIndex((b, i) => b !== want[i])).toBe(-1);
        },
    );

    it("is silent for a board with no pen, and as long as the board", () => {
        const wav = penSoundWav(pen("marker"), 0, 30, 1);
        expect(wav.byteLength).toBe(44 + 2 * 48000);
        expect(new Int16Array(wav, 44).every((v) => v === 0)).toBe(true);
    });

    it("asks for each frame's pen once, in order", () => {
        const asked: number[] = [];
        penSoundWav(
            (k) => {
                asked.push(k);
                return pen("marker")(k);
            },
            61,
            30,
            2,
        );
        expect(asked).toEqual(Array.from({ length: 60 }, (_, k) => k));
    });

    it("holds no more than its file while a long board's sound is made", () => {
        // Five minutes: the file is 29 MB; a copy of the samples beside it (58 MB as single-precision numbers) would be
        // more than the room allowed here.
        const seconds = 5 * 60;
        const before = held();
        let most = 0;
        const wav = penSoundWav(
            (k) => {
                if (k % 500 === 0) most = Math.max(most, held());
                return pen("marker")(k);
            },
            seconds * 30 + 1,
            30,
            seconds,
        );
        most = Math.max(most, held());
        expect(wav.byteLength).toBe(44 + 2 * 48000 * seconds);
        expect(most - before - wav.byteLength).toBeLessThan(24 * 2 ** 20);
    });
});
