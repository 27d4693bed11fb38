// A relief decoder off the page's thread: each message names a relief picture; the answer carries its
// pixels (handed over), nothing for a picture that cannot be had, or the error that stopped the decoding.
import { type DecodeAnswer, type DecodeAsk, decodeReliefPixels } from "./reliefDecode";

const scope = globalThis as unknown as {
    onmessage: ((event: MessageEvent<DecodeAsk>) => void) | null;
    postMessage: (message: DecodeAnswer, transfer?: Transferable[]) => void;
};

scope.onmessage = ({ data: { id, name } }) => {
    decodeReliefPixels(name).then(
        (pixels) => scope.postMessage({ id, pixels }, pixels ? [pixels.data.buffer] : []),
        (error: unknown) => scope.postMessage({ id, error: String(error) }),
    );
};
