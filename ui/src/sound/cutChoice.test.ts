import { describe, expect, it } from "vitest";
import { cueNote, lightMode, lightModePatch, lightNote, sfxMode, sfxModePatch, soundGroups } from "./cutChoice";
import { SOUND_LIBRARY } from "./library";

const cue = {
    key: "s2",
    sound: "deep-whoosh-1",
    cutMs: 0,
    startMs: 0,
    sourceInMs: 0,
    picked: false,
    playMs: 1080,
    fadeOutMs: 0,
    gain: 1,
};

describe("a cut's own sound and light", () => {
    it.each([
        [{}, "auto"],
        [{ sfx: "none" }, "off"],
        [{ sfx: "whoosh" }, "choose"],
        [{ sfxSound: "chime" }, "choose"],
    ])("reads %o as %s", (shot, mode) => {
        expect(sfxMode(shot)).toBe(mode);
    });

    it("writes none for off, clears for auto, and chooses the playing sound or the transition's first", () => {
        expect(sfxModePatch("off", { kind: "fade" }, cue, SOUND_LIBRARY)).toEqual({ sfx: "none", sfxSound: undefined });
        expect(sfxModePatch("auto", { kind: "fade" }, cue, SOUND_LIBRARY)).toEqual({
            sfx: undefined,
            sfxSound: undefined,
        });
        expect(sfxModePatch("choose", { kind: "fade" }, cue, SOUND_LIBRARY)).toEqual({
            sfx: "whoosh",
            sfxSound: "deep-whoosh-1",
        });
        expect(sfxModePatch("choose", { kind: "rise" }, undefined, SOUND_LIBRARY)).toEqual({
            sfx: "riser",
            sfxSound: "cinematic-reverse-1",
        });
    });

    it("lists the library by category with counts", () => {
        const groups = soundGroups(SOUND_LIBRARY);
        expect(groups[0]!.label).toBe("Whoosh (10)");
        expect(groups.reduce((n, g) => n + g.sounds.length, 0)).toBe(
            SOUND_LIBRARY.filter((s) => !s.loop && s.category !== "pencil").length,
        );
    });

    it.each([
        [cue, "Deep whoosh 1 · 1.1s"],
        [
            { ...cue, gain: 0.5, fadeOutMs: 120, playMs: 400 },
            "Deep whoosh 1 · 0.4s · -6.0 dB under speech · tail faded early",
        ],
    ])("notes the playing sound", (c, note) => {
        expect(cueNote(c, SOUND_LIBRARY)).toBe(note);
    });

    it("says why a light is there or not", () => {
        const on = { enabled: true, strength: 0.7, cuts: "scenes" };
        expect(lightNote({ kind: "none", sceneChange: true }, { kind: "flash" }, on)).toBe("Flash at 70%.");
        expect(lightNote({ kind: "dissolve", sceneChange: true }, undefined, on)).toBe(
            "No light on a dissolve: the two pictures overlap.",
        );
        expect(lightNote({ kind: "none", sceneChange: false }, undefined, on)).toBe("Auto lights scene changes only.");
        expect(lightNote({ kind: "none", sceneChange: true }, undefined, { ...on, enabled: false })).toBe(
            "Light effects are off for this project.",
        );
        expect([lightMode({}), lightMode({ lightFx: "none" }), lightMode({ lightFx: "bloom" })]).toEqual([
            "auto",
            "off",
            "choose",
        ]);
        expect([
            lightModePatch("choose", undefined),
            lightModePatch("off", "bloom"),
            lightModePatch("auto", "bloom"),
        ]).toEqual([{ lightFx: "leak" }, { lightFx: "none" }, { lightFx: undefined }]);
    });
});
