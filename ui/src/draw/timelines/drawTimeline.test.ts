import { describe, expect, it } from "vitest";
import { PROBE_PALETTE, textsWritten } from "../charts/chartProbes.fixture";
import { frameBox } from "../frameBox";
import { recordingContext } from "../testing/recordingContext";
import { drawTimeline, timelineFrame } from "./drawTimeline";

const events = [
    { when: "1957", label: "Sputnik" },
    { when: "1961", label: "The first person in space, a flight of one hundred and eight minutes around the planet" },
    { when: "1969", label: "Apollo 11 lands" },
];

function written(tMs: number, w = 1920, h = 1080): string[] {
    // Characters half as wide as the font is large.
    const { ctx, log } = recordingContext((text, font) => text.length * 0.5 * parseFloat(font.split(" ")[1]!));
    drawTimeline(ctx, timelineFrame({ events }, "The race", 4000, frameBox(w, h), PROBE_PALETTE), tMs);
    return textsWritten(log);
}

describe("timeline frame", () => {
    it("writes each event once it has arrived", () => {
        // Build 2600 ms: events arrive at 200, 1304 and 2408 ms.
        expect(written(1303)).not.toContain("1961");
        expect(written(1310)).toContain("1961");
        expect(written(2408)).not.toContain("1969");
        expect(written(3100)).toEqual(expect.arrayContaining(["The race", "1957", "1961", "1969", "Apollo 11 lands"]));
    });

    it.each([
        ["landscape", 1920, 1080, 3],
        ["portrait", 1080, 1920, 2],
    ] as const)("cuts a long label to %s's lines with an ellipsis", (_, w, h, lines) => {
        const texts = written(3100, w, h);
        const label = texts.slice(texts.indexOf("1961") + 1, texts.indexOf("1969"));
        expect(label).toHaveLength(lines);
        expect(label.filter((t) => t.endsWith("…"))).toEqual([label.at(-1)]);
        expect(events[1]!.label.startsWith(label.join(" ").slice(0, -1))).toBe(true);
    });
});
