import { describe, expect, it } from "vitest";

// Frames must be pure functions of their inputs and time: nothing in the drawing code may read the
// clock or an unseeded generator.
const sources = import.meta.glob(["./**/*.ts", "!./**/*.test.ts"], {
    query: "?raw",
    import: "default",
    eager: true,
}) as Record<string, string>;

const BANNED = ["Math.random", "Date.now", "performance.now"];

describe("drawing sources", () => {
    it("are found", () => {
        expect(Object.keys(sources)).toContain("./math/easing.ts");
    });

    it.each(BANNED)("never call %s", (name) => {
        const offenders = Object.entries(sources)
            .filter(([, text]) => text.includes(name))
            .map(([path]) => path);
        expect(offenders).toEqual([]);
    });
});
