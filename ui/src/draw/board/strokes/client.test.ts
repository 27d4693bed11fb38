import { describe, expect, it } from "vitest";
import { StrokeAnalyser, type WorkerLike } from "./client";
import { alphaBlocks } from "./strokes.fixture";
import { answer, type WorkerAnswer, type WorkerAsk } from "./protocol";
import type { StrokeRequest } from "./types";

const request = (): StrokeRequest => ({
    alpha: true,
    pixels: alphaBlocks(20, 10, [[2, 2, 8, 2]]),
    text: false,
    rtl: false,
    lines: 0,
});

/** A worker on the page's own thread: answers each message with `reply`, or breaks on `breakOn`. */
class FakeWorker implements WorkerLike {
    onmessage: ((e: MessageEvent<WorkerAnswer>) => void) | null = null;
    onerror: ((e: Event) => void) | null = null;
    asked: WorkerAsk[] = [];
    terminated = false;
    constructor(private readonly reply: (msg: WorkerAsk) => WorkerAnswer | "break") {}
    postMessage(msg: WorkerAsk): void {
        this.asked.push(msg);
        queueMicrotask(() => {
            const out = this.reply(msg);
            if (out === "break") this.onerror?.(new Event("error"));
            else this.onmessage?.({ data: out } as MessageEvent<WorkerAnswer>);
        });
    }
    terminate(): void {
        this.terminated = true;
    }
}

describe("stroke analyser", () => {
    it("asks the worker with ids counting up from 1", async () => {
        const worker = new FakeWorker((msg) => answer(msg).reply);
        const analyser = new StrokeAnalyser(() => worker);
        const [a, b] = await Promise.all([
            analyser.analyseStrokes("a", request),
            analyser.analyseStrokes("b", request),
        ]);
        expect(worker.asked.map((m) => m.id)).toEqual([1, 2]);
        expect(a.strokes.length).toBe(1);
        expect(b.strokes).toEqual(a.strokes);
    });

    it("answers on the page when the worker breaks during a request, and never uses it again", async () => {
        const worker = new FakeWorker(() => "break");
        const analyser = new StrokeAnalyser(() => worker);
        const res = await analyser.analyseStrokes("a", request);
        expect(res.strokes.length).toBe(1);
        expect(worker.terminated).toBe(true);
        expect(analyser.usesWorker()).toBe(false);
        await analyser.analyseStrokes("b", request);
        expect(worker.asked).toHaveLength(1);
    });

    it.each([
        { error: "bad pixels", message: "bad pixels" },
        { error: "", message: "The drawing could not be prepared." },
    ])("fails with the worker's error '$error' and drops the failed entry", async ({ error, message }) => {
        const analyser = new StrokeAnalyser(() => new FakeWorker((msg) => ({ id: msg.id, error })));
        await expect(analyser.analyseStrokes("a", request)).rejects.toThrow(message);
        expect(analyser.cachedKeys()).toEqual([]);
    });

    it("runs on the page when no worker can be made", async () => {
        const analyser = new StrokeAnalyser(() => {
            throw new Error("no workers here");
        });
        expect((await analyser.analyseStrokes("a", request)).strokes.length).toBe(1);
    });

    it("keeps the 12 most recently used analyses", async () => {
        let made = 0;
        const analyser = new StrokeAnalyser(() => undefined);
        const make = () => {
            made++;
            return request();
        };
        for (let k = 0; k < 12; k++) await analyser.analyseStrokes(`k${k}`, make);
        await analyser.analyseStrokes("k0", make);
        await analyser.analyseStrokes("k12", make);
        expect(made).toBe(13);
        // k0 was used again, so k1 is the oldest and goes.
        expect(analyser.cachedKeys()).toHaveLength(12);
        expect(analyser.cachedKeys()).not.toContain("k1");
        expect(analyser.cachedKeys().slice(-2)).toEqual(["k0", "k12"]);
    });
});
