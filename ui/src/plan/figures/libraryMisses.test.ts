import { describe, expect, it } from "vitest";
import { MISSES_KEY, recordLibraryMisses, type MissStore } from "./libraryMisses";

function memory(initial?: string): MissStore & { data: Map<string, string> } {
    const data = new Map<string, string>();
    if (initial !== undefined) data.set(MISSES_KEY, initial);
    return { data, getItem: (k) => data.get(k) ?? null, setItem: (k, v) => void data.set(k, v) };
}

describe("recordLibraryMisses", () => {
    it("logs each miss with the exact text and counts it", () => {
        const storage = memory();
        const lines: string[] = [];
        const log = (_: "info", text: string) => lines.push(text);
        const miss = { kind: "motion" as const, name: "battleship drive", line: "The fleet sailed at dawn." };
        recordLibraryMisses([miss], { storage, log });
        recordLibraryMisses([{ ...miss, line: "x".repeat(120) }], { storage, log });
        expect(lines[0]).toBe('Library miss: motion "battleship drive" for "The fleet sailed at dawn."');
        expect(JSON.parse(storage.data.get(MISSES_KEY)!)).toEqual({
            "motion:battleship drive": { kind: "motion", name: "battleship drive", count: 2, line: "x".repeat(90) },
        });
    });

    it("keeps the 300 entries with the highest counts", () => {
        const record = Object.fromEntries(
            Array.from({ length: 300 }, (_, i) => [
                `object:o${i}`,
                { kind: "object", name: `o${i}`, count: i + 2, line: "" },
            ]),
        );
        const storage = memory(JSON.stringify(record));
        recordLibraryMisses([{ kind: "object", name: "new", line: "" }], { storage, log: () => {} });
        const kept = JSON.parse(storage.data.get(MISSES_KEY)!) as Record<string, unknown>;
        expect(Object.keys(kept)).toHaveLength(300);
        expect(kept["object:new"]).toBeUndefined();
        expect(kept["object:o0"]).toBeDefined();
    });

    it.each([["not json"], ["[1,2]"], ["null"]])("reads unreadable storage %j as empty", (text) => {
        const storage = memory(text);
        recordLibraryMisses([{ kind: "character", name: "wizard king", line: "l" }], { storage, log: () => {} });
        expect(Object.keys(JSON.parse(storage.data.get(MISSES_KEY)!))).toEqual(["character:wizard king"]);
    });

    it("ignores a storage that throws", () => {
        const storage: MissStore = {
            getItem: () => {
                throw new Error("denied");
            },
            setItem: () => {
                throw new Error("full");
            },
        };
        const lines: string[] = [];
        expect(() =>
            recordLibraryMisses([{ kind: "action", name: "moonwalk", line: "l" }], {
                storage,
                log: (_, t) => lines.push(t),
            }),
        ).not.toThrow();
        expect(lines).toHaveLength(1);
    });
});
