import { describe, expect, it } from "vitest";
import { LiveMixer, type MixElement } from "./liveMixer";
import type { MixSource } from "./mixer";

function fakeElement(path: string, log: string[]): MixElement {
    return {
        currentTime: 0,
        paused: true,
        duration: 10,
        volume: 1,
        loop: false,
        play() {
            this.paused = false;
            log.push(`play ${path}`);
            return Promise.resolve();
        },
        pause() {
            this.paused = true;
            log.push(`pause ${path}`);
        },
        release() {
            log.push(`release ${path}`);
        },
    };
}

const voice: MixSource = {
    id: "narration:a",
    path: "/a.wav",
    startMs: 2000,
    lengthMs: 3000,
    sourceInMs: 0,
    volume: 1,
    fadeInMs: 0,
    fadeOutMs: 0,
    loop: false,
};

describe("live mixer", () => {
    it("creates elements near the playhead, plays inside the span, and releases far away or when gone", () => {
        const log: string[] = [];
        const mixer = new LiveMixer((path) => fakeElement(path, log));
        mixer.frame([voice], 0, true, 1);
        expect(mixer.size).toBe(0);
        mixer.frame([voice], 600, true, 1);
        expect(log).toEqual([]);
        expect(mixer.size).toBe(1);
        mixer.frame([voice], 2500, true, 0.5);
        expect(log).toEqual(["play /a.wav"]);
        mixer.frame([voice], 2600, false, 0.5);
        expect(log.at(-1)).toBe("pause /a.wav");
        mixer.frame([{ ...voice, path: "/b.wav" }], 2600, false, 1);
        expect(log.slice(-1)).toEqual(["release /a.wav"]);
        mixer.frame([], 2600, false, 1);
        expect(log.at(-1)).toBe("release /b.wav");
        mixer.frame([voice], 9001, true, 1);
        expect(mixer.size).toBe(0);
        mixer.frame([voice], 3000, true, 1);
        mixer.stop();
        expect([mixer.size, log.at(-1)]).toEqual([0, "release /a.wav"]);
    });
});
