// The worker that opens one stored project, off the page: made for one opening and ended after its answer, so that
// what the stored text took (the text, its parse, all that opening cut from it) goes with the worker, while the page
// only ever receives the opened project.
import { openBytes } from "./openBytes";

const scope = self as unknown as {
    onmessage: ((e: MessageEvent<{ bytes: ArrayBuffer; id: string }>) => void) | null;
    postMessage(msg: unknown): void;
};

scope.onmessage = (e) => scope.postMessage(openBytes(e.data.bytes, e.data.id));
