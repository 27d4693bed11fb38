import { describe, expect, it } from "vitest";
import { SOUND_LIBRARY } from "./library";
import {
    hearVolume,
    lightStyleOptions,
    lightStyleText,
    punchAfterSwitch,
    punchFromPercent,
    sfxStyleText,
    soundToHear,
    styleSounds,
} from "./panels";

describe("the cut-effect panels", () => {
    it("say what each sound style does", () => {
        expect(sfxStyleText("auto", SOUND_LIBRARY)).toMatch(/^Whooshes on slides/);
        expect(sfxStyleText("whoosh", SOUND_LIBRARY)).toBe("10 sounds, varied from cut to cut.");
        expect(sfxStyleText("paper", SOUND_LIBRARY)).toBe("2 sounds, varied from cut to cut.");
    });

    it("let Hear rotate through the style's sounds, never drawing on beds or pens in auto", () => {
        const whooshes = styleSounds("whoosh", SOUND_LIBRARY).map((s) => s.id);
        expect([0, 1, 10].map((t) => soundToHear("whoosh", t, SOUND_LIBRARY)!.id)).toEqual([
            whooshes[0],
            whooshes[1],
            whooshes[0],
        ]);
        const auto = styleSounds("auto", SOUND_LIBRARY);
        expect(auto.some((s) => s.loop || s.category === "pencil")).toBe(false);
        expect(soundToHear("none-such", 0, SOUND_LIBRARY)).toBeUndefined();
    });

    it.each([
        [0, 0.15],
        [0.1, 0.15],
        [0.35, 0.35],
        [Number.NaN, 0.15],
    ])("hears a volume of %f at %f", (v, heard) => {
        expect(hearVolume(v)).toBe(heard);
    });

    it("name the light's auto style by whether sounds are on", () => {
        expect(lightStyleOptions(true)[0]!.label).toBe("Auto — match each cut's sound");
        expect(lightStyleOptions(false)[0]!.label).toBe("Auto — match each transition");
        expect(lightStyleText("flash")).toBe("The same effect on every cut that gets one.");
    });

    it("switch the punch on at 50 % and step its strength by 5 %", () => {
        expect([punchAfterSwitch(true), punchAfterSwitch(false)]).toEqual([0.5, 0]);
        expect([punchFromPercent(2), punchFromPercent(37), punchFromPercent(100), punchFromPercent(140)]).toEqual([
            0.05, 0.35, 1, 1,
        ]);
    });
});
