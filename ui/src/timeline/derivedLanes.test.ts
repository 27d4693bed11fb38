import { describe, expect, it } from "vitest";
import { newProject, type Project } from "../project/document";
import {
    clockTenths,
    cutHeading,
    cutTitle,
    deriveEffectLanes,
    derivePictureLanes,
    type DerivedLanes,
} from "./derivedLanes";
import { SOUND_LIBRARY, type LibrarySound } from "../sound/library";
import { systemClock } from "../store/clock";

/** Every lane of the Timeline: the picture lanes, then the sounds and light on their cuts. */
function deriveLanes(project: Project, library: readonly LibrarySound[] = SOUND_LIBRARY): DerivedLanes {
    const lanes = derivePictureLanes(project);
    return { ...lanes, ...deriveEffectLanes(project, lanes, library) };
}

describe("derived lanes", () => {
    it.each([
        { cut: { kind: "fade", cutMs: 65_340, auto: true }, want: "Dip to black at 1:05.3 (auto) · click to change" },
        {
            cut: { kind: "slide-right", cutMs: 500, auto: false },
            want: "Slide (other way) at 0:00.5 · click to change",
        },
        { cut: { kind: "none", cutMs: 0, auto: false }, want: "Hard cut at 0:00.0 · click to change" },
        { cut: { kind: "dissolve", cutMs: 3_600_000, auto: false }, want: "Dissolve at 60:00.0 · click to change" },
        { cut: { kind: "unknown-kind", cutMs: 0, auto: false }, want: "unknown-kind at 0:00.0 · click to change" },
    ])("titles a $cut.kind cut", ({ cut, want }) => {
        expect(cutTitle(cut)).toBe(want);
    });

    it("heads a cut by where it falls", () => {
        expect([
            cutHeading({ sceneChange: true, sceneIndex: 2, shotIndex: 0 }),
            cutHeading({ sceneChange: false, sceneIndex: 2, shotIndex: 1 }),
        ]).toEqual(["Into scene 3", "Scene 3 · cut 1 → 2"]);
        expect(clockTenths(-5)).toBe("0:00.0");
    });

    it("shows no captions when they are off, and ends at the last layer clip", () => {
        const base = newProject(systemClock);
        const p: Project = {
            ...base,
            caption: { ...base.caption, enabled: false },
            scenes: [
                {
                    id: "s1",
                    index: 0,
                    narration: "Hi there.",
                    visualPrompt: "",
                    durationMs: 2000,
                    words: [
                        { word: "Hi", startMs: 0, endMs: 400 },
                        { word: "there.", startMs: 500, endMs: 900 },
                    ],
                },
            ],
            tracks: [
                {
                    id: "t",
                    kind: "audio",
                    name: "a",
                    muted: false,
                    locked: false,
                    clips: [
                        {
                            id: "c",
                            kind: "audio",
                            label: "a",
                            startMs: 1500,
                            durationMs: 4000,
                            sourceInMs: 0,
                            volume: 1,
                            fadeMs: 0,
                            x: 0.5,
                            y: 0.5,
                            scale: 1,
                            opacity: 1,
                        },
                    ],
                },
            ],
        };
        const lanes = deriveLanes(p);
        expect([lanes.captions.length, lanes.videoMs, lanes.endMs, lanes.scenes[0]!.shots.length]).toEqual([
            0, 2000, 5500, 1,
        ]);
        expect(deriveLanes({ ...p, caption: base.caption }).captions.map((c) => c.text)).toEqual(["Hi there."]);
    });
});
