// The waveform loader of the page: a file's size learnt through the asset protocol, its peaks read by the native side
// (the page never decodes a file).

import { assetUrl, audio } from "../../bridge/api";
import { createWaveformLoader, WAVEFORM_BUCKETS } from "../../timeline/waveform";

export const loadWaveform = createWaveformLoader({
    size: async (path) => {
        const res = await fetch(assetUrl(path), { method: "HEAD" });
        const length = Number(res.headers.get("content-length"));
        if (!res.ok) throw new Error(`${res.status}`);
        return Number.isFinite(length) && length > 0 ? length : undefined;
    },
    peaks: (path) => audio.waveform(path, WAVEFORM_BUCKETS),
});
