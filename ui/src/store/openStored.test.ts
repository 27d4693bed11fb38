import { describe, expect, it } from "vitest";
import { NewerProjectError } from "../project/migrate";
import { openBytes } from "../project/openBytes";
import { openStored, type OpenWorker } from "./openStored";

const bytesOf = (doc: unknown) => new TextEncoder().encode(JSON.stringify(doc)).buffer as ArrayBuffer;
const doc = { id: "p1", schemaVersion: 1, title: "Rivers", script: "The river rose.", scenes: "x" };

/** A stand-in worker that answers as the real one does, or fails to run. */
function worker(runs: boolean, seen: ArrayBuffer[] = []): () => OpenWorker {
    return () => {
        const w: OpenWorker = {
            onmessage: null,
            onerror: null,
            terminate: () => undefined,
            postMessage: ({ bytes, id }) => {
                seen.push(bytes);
                setTimeout(() => {
                    if (runs) w.onmessage?.({ data: openBytes(bytes, id) } as MessageEvent);
                    else w.onerror?.(new Event("error"));
                });
            },
        };
        return w;
    };
}

describe("opening a stored project in a worker", () => {
    it("answers what the worker opened, with its notes", async () => {
        const seen: ArrayBuffer[] = [];
        const opened = await openStored(async () => bytesOf(doc), "p1", worker(true, seen));
        expect(seen).toHaveLength(1);
        expect(opened.project.title).toBe("Rivers");
        expect(opened.notes).toEqual(["Project: scenes."]);
    });

    it("opens the bytes on the page, loaded again, when the worker cannot run or none can be made", async () => {
        let loads = 0;
        const load = async () => (loads++, bytesOf(doc));
        expect((await openStored(load, "p1", worker(false))).project.title).toBe("Rivers");
        expect(loads).toBe(2);
        expect((await openStored(load, "p1", () => undefined)).project.title).toBe("Rivers");
    });

    it.each([
        ["a newer format", bytesOf({ ...doc, schemaVersion: 3 }), NewerProjectError],
        ["a file that is not a project", bytesOf([1, 2]), /does not hold a project/],
        ["an empty answer", new ArrayBuffer(0), /does not hold a project/],
        ["text that is not JSON", new TextEncoder().encode("{ broken").buffer as ArrayBuffer, Error],
    ] as const)("fails on %s as opening on the page does", async (_, bytes, error) => {
        await expect(openStored(async () => bytes, "p1", worker(true))).rejects.toThrow(error);
    });
});
