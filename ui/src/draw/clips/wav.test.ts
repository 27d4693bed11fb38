import { describe, expect, it } from "vitest";
import { wavOf } from "./wav";

describe("wavOf", () => {
    it("writes a mono 48 kHz 16-bit PCM header and clamped samples", () => {
        const samples = [0, 0.5, -2, 2];
        const v = new DataView(wavOf(samples.length, (i) => samples[i]!));
        const text = (at: number) => String.fromCharCode(...Array.from({ length: 4 }, (_, i) => v.getUint8(at + i)));
        expect([text(0), v.getUint32(4, true), text(8), text(12), v.getUint32(16, true)]).toEqual([
            "RIFF",
            36 + 8,
            "WAVE",
            "fmt ",
            16,
        ]);
        expect([
            v.getUint16(20, true),
            v.getUint16(22, true),
            v.getUint32(24, true),
            v.getUint32(28, true),
            v.getUint16(32, true),
            v.getUint16(34, true),
        ]).toEqual([1, 1, 48000, 96000, 2, 16]);
        expect([text(36), v.getUint32(40, true)]).toEqual(["data", 8]);
        expect([0, 1, 2, 3].map((i) => v.getInt16(44 + 2 * i, true))).toEqual([0, 16384, -32767, 32767]);
    });

    it("refuses more samples than the 32-bit sizes of a WAV file hold", () => {
        expect(() => wavOf(2 ** 31, () => 0)).toThrow(RangeError);
    });
});
