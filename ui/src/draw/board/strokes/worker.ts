// The stroke worker: answers analysis requests one after another, off the page's thread.
import { answer, type WorkerAsk } from "./protocol";

const scope = self as unknown as {
    onmessage: ((e: MessageEvent<WorkerAsk>) => void) | null;
    postMessage(msg: unknown, transfer: Transferable[]): void;
};

scope.onmessage = (e) => {
    const { reply, transfer } = answer(e.data);
    scope.postMessage(reply, transfer);
};
