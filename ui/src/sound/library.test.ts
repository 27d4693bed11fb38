import { describe, expect, it } from "vitest";
import { SOUND_LIBRARY } from "./library";
import { SOUND_IDS } from "../plan/soundIds.fixture";

// The committed table as the program reads it. That it is what the sound script writes from its files, and that
// the files are what it says, is checked by tests/assets/sounds_test.sh on the build's files.

describe("the sound library", () => {
    it("holds the 114 sounds by id, each a WAV file named by its id", () => {
        expect(SOUND_LIBRARY.map((s) => s.id).sort()).toEqual([...SOUND_IDS].sort());
        for (const s of SOUND_LIBRARY) expect(s.file).toBe(`${s.id}.wav`);
    });

    it("keeps library sounds between 50 and 2009 ms under the public-domain licence", () => {
        const library = SOUND_LIBRARY.filter((s) => !s.id.startsWith("made-"));
        expect(library).toHaveLength(103);
        for (const s of library) {
            expect(s.durationMs, s.id).toBeGreaterThanOrEqual(50);
            expect(s.durationMs, s.id).toBeLessThanOrEqual(2009);
            expect(s.license).toBe("CC0 1.0 (public domain)");
        }
        expect(SOUND_LIBRARY.find((s) => s.id === "deep-whoosh-1")).toMatchObject({ durationMs: 1080, peakMs: 375 });
    });

    it.each([
        ["made-pencil-1", 650, 255, "Pencil 1"],
        ["made-pencil-2", 520, 345, "Pencil 2"],
        ["made-pencil-3", 800, 675, "Pencil 3"],
        ["made-marker-1", 560, 355, "Marker 1"],
        ["made-marker-2", 700, 125, "Marker 2"],
        ["made-paper-swipe-1", 700, 375, "Paper swipe 1"],
        ["made-paper-swipe-2", 820, 355, "Paper swipe 2"],
        ["made-rain", 12000, 0, "Rain (bed)"],
        ["made-wind", 12000, 0, "Wind (bed)"],
        ["made-fire", 12000, 0, "Fire (bed)"],
        ["made-birds", 12000, 0, "Birds (bed)"],
    ])("makes %s: %i ms, loudest at %i ms, labelled %s", (id, durationMs, peakMs, label) => {
        const s = SOUND_LIBRARY.find((x) => x.id === id)!;
        expect(s).toMatchObject({ durationMs, peakMs, label, license: "CC0 1.0 (public domain) — made by Lumarro" });
        expect(s.loop === true).toBe(durationMs === 12000);
    });
});
