import { describe, expect, it } from "vitest";
import { castForModel, cutPunch, loudnessOn, musicDuck, readLight, readSfx, timelineLength } from "./settings";
import { newClip, newTrack } from "./document";
import { systemClock } from "../store/clock";

describe("sound, light and cast settings as read", () => {
    it.each([
        [undefined, 0.75],
        [{ duck: 2 }, 1],
        [{ duck: -1 }, 0],
        [{ duck: "x" as unknown as number }, 0.75],
        [{ duck: 0.3 }, 0.3],
    ])("music duck of %j is %s", (music, duck) => expect(musicDuck(music)).toBe(duck));

    it("switches effect sounds and light off when a project has none", () => {
        expect(readSfx({})).toEqual({ enabled: false, volume: 0.35, cuts: "all", style: "auto" });
        expect(readLight({})).toEqual({ enabled: false, strength: 0.7, cuts: "scenes", style: "auto" });
        expect(readSfx({ sfx: { enabled: true, volume: 0.5, cuts: "scenes", style: "auto" } }).enabled).toBe(true);
        expect([loudnessOn({}), loudnessOn({ loudness: false })]).toEqual([true, false]);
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

    it("takes the timeline's length from scenes or clips, whichever ends later", () => {
        const track = newTrack("overlay", [], systemClock);
        track.clips.push(newClip({ kind: "text", startMs: 9000, durationMs: 2000 }, systemClock));
        expect(timelineLength(10000, [track])).toBe(11000);
        expect(timelineLength(12000, [track])).toBe(12000);
        expect(track.clips[0]).toMatchObject({
            label: "Text",
            text: "Your text",
            fadeMs: 400,
            scale: 0.7,
            animationPreset: "fade",
        });
    });
});
