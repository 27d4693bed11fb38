// The waveform loader of the page: files read through the asset protocol and decoded by the web view's own audio
// decoder.

import { assetUrl } from "../../bridge/api";
import { createWaveformLoader } from "../../timeline/waveform";

let context: BaseAudioContext | undefined;

function decoder(): BaseAudioContext {
    // An offline context decodes without an audio device; its rate is only the rate the samples come out at.
    if (!context) {
        try {
            context = new OfflineAudioContext(1, 1, 22050);
        } catch {
            context = new OfflineAudioContext(1, 1, 44100);
        }
    }
    return context;
}

export const loadWaveform = createWaveformLoader({
    size: async (path) => {
        const res = await fetch(assetUrl(path), { method: "HEAD" });
        const length = Number(res.headers.get("content-length"));
        if (!res.ok) throw new Error(`${res.status}`);
        return Number.isFinite(length) && length > 0 ? length : undefined;
    },
    read: async (path) => {
        const res = await fetch(assetUrl(path));
        if (!res.ok) throw new Error(`${res.status}`);
        return res.arrayBuffer();
    },
    decode: async (bytes) => {
        const audio = await decoder().decodeAudioData(bytes);
        return { channel: audio.getChannelData(0), durationMs: audio.duration * 1000 };
    },
});
