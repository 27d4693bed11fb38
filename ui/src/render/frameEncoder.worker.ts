// A frame encoder off the page's thread: each message carries a frame's pixels (handed over), the
// image type and quality; the answer carries the encoded bytes (handed back) or the error. The pool
// sends one frame at a time, so the canvas is reused.
import { encodeFrame } from "./encodeFrame";
import type { EncodeJob } from "./frameEncoders";

const scope = globalThis as unknown as {
    onmessage: ((event: MessageEvent<EncodeJob>) => void) | null;
    postMessage: (message: unknown, transfer?: Transferable[]) => void;
};

scope.onmessage = (event) => {
    encodeFrame(event.data).then(
        (bytes) => scope.postMessage({ bytes }, [bytes]),
        (error: unknown) => scope.postMessage({ error: String(error) }),
    );
};
