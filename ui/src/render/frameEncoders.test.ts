import { afterEach, describe, expect, it, vi } from "vitest";
import { createEncoderPool, type EncodeJob, type EncoderPort } from "./frameEncoders";

// A frame is a tagged object; a fake worker answers the tag as one byte after `delay` ms, or fails
// as `fail` says.
const frame = (tag: number): EncodeJob => ({
    picture: { tag, data: { buffer: null } } as unknown as ImageData,
    type: "image/png",
});
const tagOf = (bytes: ArrayBuffer) => new Uint8Array(bytes)[0];
const tagOfJob = (job: EncodeJob) => (job.picture as unknown as { tag: number }).tag;

interface FakeWorld {
    ports: (EncoderPort & { ended: boolean; handled: number[] })[];
    maxBusy: number;
}

function fakeSpawn(
    world: FakeWorld,
    opts: { delay: (tag: number) => number; fail?: (tag: number) => "error" | "crash" | null },
) {
    let busy = 0;
    return (): EncoderPort => {
        const port = {
            ended: false,
            handled: [] as number[],
            onmessage: null as EncoderPort["onmessage"],
            onerror: null as EncoderPort["onerror"],
            terminate() {
                port.ended = true;
            },
            postMessage(message: unknown) {
                const tag = tagOfJob(message as EncodeJob);
                port.handled.push(tag);
                world.maxBusy = Math.max(world.maxBusy, ++busy);
                setTimeout(() => {
                    busy--;
                    const fail = opts.fail?.(tag) ?? null;
                    if (fail === "crash") port.onerror?.({ message: "boom" } as ErrorEvent);
                    else if (fail === "error") port.onmessage?.({ data: { error: "bad frame" } } as MessageEvent);
                    else port.onmessage?.({ data: { bytes: new Uint8Array([tag]).buffer } } as MessageEvent);
                }, opts.delay(tag));
            },
        };
        world.ports.push(port);
        return port;
    };
}

// A pool of three workers; the page's own encoder answers 100 + the tag.
function pool(spawn: () => EncoderPort) {
    const here = vi.fn(async (job: EncodeJob) => new Uint8Array([100 + tagOfJob(job)]).buffer);
    return {
        here,
        pool: createEncoderPool({ spawn, size: 3, probe: () => frame(255), encodeHere: here, idleMs: 1000 }),
    };
}

afterEach(() => vi.useRealTimers());

describe("frame encoder pool", () => {
    it("spreads frames over at most its size of workers and answers each frame its own bytes", async () => {
        vi.useFakeTimers();
        const world: FakeWorld = { ports: [], maxBusy: 0 };
        // Later frames finish first.
        const { pool: p, here } = pool(fakeSpawn(world, { delay: (tag) => (tag === 255 ? 1 : 50 - 4 * tag) }));
        const answers = Promise.all(Array.from({ length: 10 }, (_, i) => p.encode(frame(i))));
        await vi.runAllTimersAsync();
        expect((await answers).map(tagOf)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
        expect(world.ports.length).toBe(3);
        expect(world.maxBusy).toBe(3);
        expect(here).not.toHaveBeenCalled();
        // Idle workers end after a while; the next frame tries a worker again.
        expect(world.ports.every((port) => port.ended)).toBe(true);
        const again = p.encode(frame(42));
        await vi.runAllTimersAsync();
        expect(tagOf(await again)).toBe(42);
        expect(world.ports.length).toBe(4);
    });

    it.each([
        [
            "a worker cannot start",
            () => () => {
                throw new Error("no workers");
            },
        ],
        ["the probe frame fails", (world: FakeWorld) => fakeSpawn(world, { delay: () => 1, fail: () => "error" })],
        [
            "the worker crashes on the probe",
            (world: FakeWorld) => fakeSpawn(world, { delay: () => 1, fail: () => "crash" }),
        ],
    ] as const)("encodes on the page when %s", async (_, makeSpawn) => {
        vi.useFakeTimers();
        const world: FakeWorld = { ports: [], maxBusy: 0 };
        const { pool: p, here } = pool(makeSpawn(world));
        const answers = Promise.all([p.encode(frame(1)), p.encode(frame(2))]);
        await vi.runAllTimersAsync();
        expect((await answers).map(tagOf)).toEqual([101, 102]);
        expect(here).toHaveBeenCalledTimes(2);
        expect(world.ports.every((port) => port.ended)).toBe(true);
    });

    it("fails only the frame whose worker crashed and goes on with fresh workers", async () => {
        vi.useFakeTimers();
        const world: FakeWorld = { ports: [], maxBusy: 0 };
        const spawn = fakeSpawn(world, {
            delay: () => 5,
            fail: (tag) => (tag === 3 ? "crash" : tag === 4 ? "error" : null),
        });
        const { pool: p } = pool(spawn);
        const answers = Array.from({ length: 8 }, (_, i) => p.encode(frame(i)).then(tagOf, (e: Error) => e.message));
        await vi.runAllTimersAsync();
        expect(await Promise.all(answers)).toEqual([0, 1, 2, "the frame encoder stopped: boom", "bad frame", 5, 6, 7]);
        expect(
            world.ports
                .filter((port) => port.handled.includes(3) || port.handled.includes(4))
                .every((port) => port.ended),
        ).toBe(true);
    });
});
