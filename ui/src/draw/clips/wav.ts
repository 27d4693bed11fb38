// Sound tracks of drawn clips as WAV: mono, 48 kHz, 16-bit PCM.

export const WAV_RATE = 48000;

/** Samples in -1..1 (values beyond are clamped) as a complete WAV file. */
export function wavBytes(samples: ArrayLike<number>): ArrayBuffer {
    const data = samples.length * 2;
    const out = new ArrayBuffer(44 + data);
    const v = new DataView(out);
    const text = (at: number, s: string) => [...s].forEach((ch, i) => v.setUint8(at + i, ch.charCodeAt(0)));
    text(0, "RIFF");
    v.setUint32(4, 36 + data, true);
    text(8, "WAVE");
    text(12, "fmt ");
    v.setUint32(16, 16, true);
    v.setUint16(20, 1, true);
    v.setUint16(22, 1, true);
    v.setUint32(24, WAV_RATE, true);
    v.setUint32(28, WAV_RATE * 2, true);
    v.setUint16(32, 2, true);
    v.setUint16(34, 16, true);
    text(36, "data");
    v.setUint32(40, data, true);
    for (let i = 0; i < samples.length; i++) {
        const s = Number(samples[i]) || 0;
        v.setInt16(44 + 2 * i, Math.max(-32767, Math.min(32767, Math.round(s * 32767))), true);
    }
    return out;
}
