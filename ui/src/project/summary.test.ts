import { describe, expect, it } from "vitest";
import { computeSummary, formatAge, formatLength, projectProgress, type SummaryCounts } from "./summary";
import { newProject, titleFromScript, type Scene } from "./document";

const clock = { now: () => 1_000, random: () => 0.5 };

describe("summary", () => {
    it("counts scenes, takes, shots and pictures and finds the thumbnail", () => {
        const p = newProject(clock);
        p.imageStyle = "custom:x";
        p.customStyle = { id: "custom:x", label: "Mine", prompt: "p" };
        const img = (path: string) => ({ kind: "image", source: "replicate", path });
        const scenes: Scene[] = [
            {
                id: "a",
                index: 0,
                narration: "one two three",
                visualPrompt: "",
                visual: { kind: "video", source: "pexels", path: "v.mp4" },
            },
            {
                id: "b",
                index: 1,
                narration: "ignored",
                visualPrompt: "",
                audio: { path: "b.mp3", durationMs: 2500 },
                shots: [
                    { id: "s1", footage: "ai-image", visualPrompt: "", weight: 1 },
                    { id: "s2", footage: "ai-image", visualPrompt: "", weight: 1, visual: img("b2.png") },
                ],
            },
        ];
        p.scenes = scenes;
        expect(computeSummary(p)).toMatchObject({
            sceneCount: 2,
            narrationMs: 1200 + 2500,
            voicedCount: 1,
            shotCount: 3,
            visualCount: 2,
            thumbnailPath: "b2.png",
            customStyleLabel: "Mine",
        });
        p.customStyle.id = "custom:other";
        expect(computeSummary(p).customStyleLabel).toBeUndefined();
    });
});

describe("status and progress", () => {
    const base: SummaryCounts = { sceneCount: 4, shotCount: 8, visualCount: 0, voicedCount: 0 };
    it.each([
        ["draft", { sceneCount: 0, shotCount: 0 }, "draft", "Draft", 0],
        ["scripted", {}, "scripted", "Script ready", 1 / 3.2],
        ["voiced", { voicedCount: 4 }, "voiced", "Voiced", 2 / 3.2],
        ["visualized", { voicedCount: 2, visualCount: 8 }, "visualized", "Visuals ready", (1 + 0.5 + 1) / 3.2],
        ["exported", { renderedAt: 5 }, "exported", "Exported", 1],
        ["whiteboard voice", { origin: "whiteboard", whiteboardStage: "voice" }, "voice", "Needs voice & plan", 0.1],
        [
            "whiteboard making",
            { origin: "whiteboard", whiteboardStage: "making", visualCount: 4 },
            "making",
            "Making",
            0.3 + 0.55 * 0.5,
        ],
        ["whiteboard absent stage", { origin: "whiteboard" }, "ready", "Ready to edit", 0.9],
        ["whiteboard exported", { origin: "whiteboard", renderedAt: 1 }, "exported", "Exported", 1],
        [
            "scenesync waiting",
            { origin: "scenesync", visualCount: 7 },
            "waiting",
            "Waiting for pictures",
            (0.85 * 7) / 8,
        ],
        ["scenesync ready", { origin: "scenesync", visualCount: 8 }, "ready", "Ready to edit", 0.9],
    ])("%s", (_n, extra, key, label, progress) => {
        const p = projectProgress({ ...base, ...extra } as SummaryCounts);
        expect(p.key).toBe(key);
        expect(p.label).toBe(label);
        expect(p.progress).toBeCloseTo(progress, 6);
    });

    it("names the missing pictures of a SceneSync project", () => {
        expect(projectProgress({ ...base, origin: "scenesync", visualCount: 7 }).next).toBe("Add 1 more picture");
        expect(projectProgress({ ...base, origin: "scenesync", visualCount: 5 }).next).toBe("Add 3 more pictures");
        expect(projectProgress({ ...base, voicedCount: 4, visualCount: 8 }).progress).toBe(3 / 3.2);
    });
});

describe("texts", () => {
    it.each([
        [4500, "4.5s"],
        [9960, "10s"],
        [42_000, "42s"],
        [59_700, "1:00"],
        [61_000, "1:01"],
        [3_723_000, "1:02:03"],
    ])("length %i is %s", (ms, text) => expect(formatLength(ms)).toBe(text));

    it("formats ages", () => {
        const now = 100 * 86_400_000;
        expect(formatAge(now - 30_000, now)).toBe("just now");
        expect(formatAge(now - 3 * 60_000, now)).toBe("3 minutes ago");
        expect(formatAge(now - 60 * 60_000, now)).toBe("1 hour ago");
        expect(formatAge(now - 45 * 86_400_000, now)).toBe("1 month ago");
        expect(formatAge(now - 400 * 86_400_000, now + 400 * 86_400_000)).toBe("2 years ago");
        // Twelve 30-day months are 360 days: the last days before a full calendar year are a year, not "0 years".
        expect(formatAge(now - 362 * 86_400_000, now)).toBe("1 year ago");
    });

    it("takes the title from the script", () => {
        const long = "x".repeat(75);
        expect(titleFromScript(`  ${long}\nmore`)).toBe("x".repeat(60) + "…");
        expect(titleFromScript("\n  Hello world  \nnext")).toBe("Hello world");
        expect(titleFromScript("   ")).toBe("Untitled video");
    });
});
