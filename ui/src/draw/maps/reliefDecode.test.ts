import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type DecodeAnswer, type DecodeAsk, type DecodePort, createReliefDecoder } from "./reliefDecode";

/** A worker whose answers the test sends; it keeps what it was asked. */
class FakePort implements DecodePort {
    asked: DecodeAsk[] = [];
    ended = false;
    onmessage: ((event: MessageEvent<DecodeAnswer>) => void) | null = null;
    onerror: ((event: Event) => void) | null = null;
    postMessage(message: DecodeAsk): void {
        this.asked.push(message);
    }
    terminate(): void {
        this.ended = true;
    }
    answer(data: DecodeAnswer): void {
        this.onmessage?.({ data } as MessageEvent<DecodeAnswer>);
    }
    /** Answers the asked picture with pixels named after the picture. */
    decoded(name: string): void {
        const ask = this.asked.find((a) => a.name === name)!;
        this.answer({ id: ask.id, pixels: pixels(`worker ${name}`) });
    }
}

const pixels = (label: string) => ({ label }) as unknown as ImageData;
const label = (p: ImageData | undefined) => (p as unknown as { label: string } | undefined)?.label;

function setup(size: number, spawnable = Infinity) {
    const ports: FakePort[] = [];
    const here: string[] = [];
    const decoder = createReliefDecoder({
        spawn: () => {
            if (ports.length >= spawnable) throw new Error("no workers here");
            const port = new FakePort();
            ports.push(port);
            return port;
        },
        size,
        decodeHere: async (name) => {
            here.push(name);
            return pixels(`page ${name}`);
        },
        idleMs: 1000,
    });
    return { ports, here, decoder };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("decoding relief pictures on workers", () => {
    it("spreads pictures over its workers and matches answers arriving in any order", async () => {
        const { ports, here, decoder } = setup(2);
        const names = ["r1c1", "r1c2", "r1c3", "r1c4", "overview"];
        const pending = names.map((n) => decoder.decode(n));
        expect(ports).toHaveLength(2);
        expect(ports.map((p) => p.asked.map((a) => a.name))).toEqual([
            ["r1c1", "r1c3", "overview"],
            ["r1c2", "r1c4"],
        ]);
        for (const n of ["overview", "r1c4", "r1c1", "r1c3", "r1c2"])
            ports.find((p) => p.asked.some((a) => a.name === n))!.decoded(n);
        expect((await Promise.all(pending)).map(label)).toEqual(names.map((n) => `worker ${n}`));
        expect(here).toEqual([]);
    });

    it("answers nothing for a picture the worker found missing, without asking the page", async () => {
        const { ports, here, decoder } = setup(1);
        const pending = decoder.decode("r9c9");
        ports[0]!.answer({ id: ports[0]!.asked[0]!.id });
        expect(await pending).toBeUndefined();
        expect(here).toEqual([]);
    });

    it.each<[string, (port: FakePort) => void]>([
        ["answers with an error", (port) => port.answer({ id: port.asked[0]!.id, error: "no canvas in workers" })],
        ["stops", (port) => port.onerror?.(new Event("error"))],
    ])(
        "decodes on the page everything the workers had in hand when one %s, and every picture after",
        async (_, fail) => {
            const { ports, here, decoder } = setup(2);
            const pending = ["r2c2", "r2c3", "r2c4"].map((n) => decoder.decode(n));
            expect(ports).toHaveLength(2);
            fail(ports[0]!);
            expect((await Promise.all(pending)).map(label)).toEqual(["page r2c2", "page r2c3", "page r2c4"]);
            expect(here.sort()).toEqual(["r2c2", "r2c3", "r2c4"]);
            expect(ports.map((p) => p.ended)).toEqual([true, true]);
            expect(label(await decoder.decode("r3c3"))).toBe("page r3c3");
            expect(ports).toHaveLength(2);
        },
    );

    it("decodes on the page where no worker starts, and keeps the workers it has when no more start", async () => {
        const none = setup(4, 0);
        expect(label(await none.decoder.decode("r0c0"))).toBe("page r0c0");
        const one = setup(4, 1);
        const pending = [one.decoder.decode("r0c0"), one.decoder.decode("r0c1")];
        expect(one.ports).toHaveLength(1);
        expect(one.ports[0]!.asked.map((a) => a.name)).toEqual(["r0c0", "r0c1"]);
        one.ports[0]!.decoded("r0c0");
        one.ports[0]!.decoded("r0c1");
        expect((await Promise.all(pending)).map(label)).toEqual(["worker r0c0", "worker r0c1"]);
        expect(one.here).toEqual([]);
    });

    it("ends its workers once idle, and starts new ones for the next pictures", async () => {
        const { ports, decoder } = setup(2);
        const pending = decoder.decode("r4c4");
        vi.advanceTimersByTime(5000);
        expect(ports[0]!.ended).toBe(false);
        ports[0]!.decoded("r4c4");
        await pending;
        vi.advanceTimersByTime(999);
        expect(ports[0]!.ended).toBe(false);
        vi.advanceTimersByTime(1);
        expect(ports[0]!.ended).toBe(true);
        const next = decoder.decode("r5c5");
        expect(ports).toHaveLength(2);
        ports[1]!.decoded("r5c5");
        expect(label(await next)).toBe("worker r5c5");
    });
});
