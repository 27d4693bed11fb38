import { describe, expect, it } from "vitest";
import { castForModel, cutPunch, readLight, readSfx } from "./settings";
import { newClip, newTrack } from "./document";
import { systemClock } from "../store/clock";

describe("sound, light and cast settings as read", () => {
    it("switches effect sounds and light off when a project has none", () => {
        expect(readSfx({})).toEqual({ enabled: false, volume: 0.35, cuts: "all", style: "auto" });
        expect(readLight({})).toEqual({ enabled: false, strength: 0.7, cuts: "scenes", style: "auto" });
        expect(readSfx({ sfx: { enabled: true, volume: 0.5, cuts: "scenes", style: "auto" } }).enabled).toBe(true);
        expect([cutPunch({}), cutPunch({ cutPunch: 4 })]).toEqual([0, 1]);
    });

    it("sends named cast members only with consistent people on", () => {
        const cast = [
            { id: "cast_1", name: "Ada", description: "a mathematician", images: ["a.png"] },
            { id: "cast_2", name: "  ", description: "nobody", images: [] },
        ];
        expect(castForModel({ consistency: false, cast })).toEqual([]);
        expect(castForModel({ consistency: true, cast })).toEqual([{ name: "Ada", description: "a mathematician" }]);
    });

    it("makes a text clip with its defaults", () => {
        const track = newTrack("overlay", [], systemClock);
        track.clips.push(newClip({ kind: "text", startMs: 9000, durationMs: 2000 }, systemClock));
        expect(track.clips[0]).toMatchObject({
            label: "Text",
            text: "Your text",
            fadeMs: 400,
            scale: 0.7,
            animationPreset: "fade",
        });
    });
});
