// Sound tracks of drawn clips as WAV: mono, 48 kHz, 16-bit PCM.

export const WAV_RATE = 48000;

/** The most samples one WAV file holds: its sizes are 32-bit (about 12 hours at this rate). */
export const WAV_MAX_SAMPLES = Math.floor((0xffffffff - 36) / 2);

/**
 * A complete WAV file of `count` samples, each asked of `sample` in order and written straight into the file (values
 * beyond -1..1 are clamped): the file is all it holds.
 */
export function wavOf(count: number, sample: (i: number) => number): ArrayBuffer {
    if (!(count >= 0 && count <= WAV_MAX_SAMPLES)) throw new RangeError(`a WAV file cannot hold ${count} samples`);
    const data = count * 2;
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
    for (let i = 0; i < count; i++) {
        const s = Number(sample(i)) || 0;
        v.setInt16(44 + 2 * i, Math.max(-32767, Math.min(32767, Math.round(s * 32767))), true);
    }
    return out;
}
