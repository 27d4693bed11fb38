import { describe, expect, it } from "vitest";
import type { ProjectSummary } from "../../project/summary";
import { newDraft, type SyncDraft } from "../../script/sync/syncDraft";
import { randomCameraMove } from "../../tables/camera";
import { guidedPicturesLine, steppedBpm, stepReady, syncCards, syncTotals, wizardSteps } from "./syncModel";

const summary = (id: string, fields: Partial<ProjectSummary>): ProjectSummary => ({
    id,
    title: "",
    origin: "scenesync",
    createdAt: 0,
    updatedAt: 0,
    aspectRatio: "16:9",
    imageStyle: "cinematic",
    sourceMode: "ai-image",
    sceneCount: 4,
    narrationMs: 30000,
    voicedCount: 4,
    shotCount: 4,
    visualCount: 4,
    ...fields,
});

const items = (...labels: string[]) =>
    labels.map((label) => ({
        id: label,
        kind: "image" as const,
        path: label,
        label,
        kenBurns: randomCameraMove(() => 0.2),
    }));
const guide = (n: number) =>
    Array.from({ length: n }, (_, i) => ({ id: `g${i}`, startMs: i * 1000, endMs: (i + 1) * 1000, text: "" }));

describe("the SceneSync home", () => {
    const list = [
        summary("a", { visualCount: 2, title: "Trip" }),
        summary("b", { renderedAt: 1 }),
        summary("c", {}),
        summary("d", { origin: undefined }),
    ];
    it.each([
        ["all", ["a", "b", "c"]],
        ["waiting", ["a"]],
        ["exported", ["b"]],
    ] as const)("filter %s", (filter, ids) => {
        expect(syncCards(list, filter).map((c) => c.id)).toEqual(ids);
    });

    it("cards say their status, count and progress; totals count syncs only", () => {
        expect(syncCards(list, "all").map((c) => [c.status, c.title, c.count, c.placed, c.needed])).toEqual([
            ["Waiting for pictures", "Trip", "4 scenes", 2, 4],
            ["Exported", "Untitled sync", "4 pictures", 4, 4],
            ["Ready to edit", "Untitled sync", "4 pictures", 4, 4],
        ]);
        expect(syncTotals(list)).toEqual({ syncs: 3, exported: 1, runtime: "1:30" });
    });
});

describe("the New sync wizard", () => {
    const audio = { path: "a.wav", label: "a.wav", durationMs: 10000 };
    const draft = (fields: Partial<SyncDraft>): SyncDraft => ({ ...newDraft("proj_w"), audio, ...fields });

    it("guided mode adds the Scenes step", () => {
        expect(wizardSteps("guided")).toEqual(["mode", "audio", "scenes", "pictures", "timing"]);
        expect(wizardSteps("beat")).toEqual(["mode", "audio", "pictures", "timing"]);
    });

    it.each([
        ["audio: none", "audio", draft({ audio: undefined }), false],
        ["audio: auto", "audio", draft({}), true],
        ["audio: guided needs words", "audio", draft({ mode: "guided" }), false],
        ["audio: beat needs a grid", "audio", draft({ mode: "beat" }), false],
        [
            "pictures: too many for the audio",
            "pictures",
            draft({ items: items(...Array.from({ length: 40 }, (_, i) => `${i}.jpg`)) }),
            false,
        ],
        [
            "pictures: exact with equal times",
            "pictures",
            draft({ mode: "exact", items: items("01_00-01.jpg", "02_00-01.jpg") }),
            false,
        ],
        [
            "pictures: guided one per scene",
            "pictures",
            draft({ mode: "guided", items: items("1.jpg", "2.jpg"), guide: guide(2) }),
            true,
        ],
        ["timing: cuts line up", "timing", draft({ items: items("1.jpg", "2.jpg"), cuts: [5000] }), true],
    ] as const)("%s", (_, step, d, ready) => {
        expect(stepReady(step, d)).toBe(ready);
    });

    it.each([
        [2, 2, "Every one of the 2 scenes has its picture."],
        [3, 2, "There are 3 pictures for 2 scenes. Remove 1, or go back and add scenes."],
        [
            2,
            15,
            "2 of 15 scenes have a picture. Still needed: scenes 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14…. Add them now, or create the video and add them later from the SceneSync home.",
        ],
    ])("guided pictures: %i pictures for %i scenes", (p, n, line) => {
        const labels = ["01.jpg", "05.jpg", "x.jpg"].slice(0, p);
        expect(guidedPicturesLine(draft({ mode: "guided", items: items(...labels), guide: guide(n) }))).toBe(line);
    });
});

describe("the beat's tempo stepped by ÷2 and ×2", () => {
    // Each ×2 doubles the beats the cuts are laid on: it stops where beats would come closer than 100 ms (600 BPM).
    it.each<[number, 0.5 | 2, number | undefined]>([
        [120, 2, 240],
        [120, 0.5, 60],
        [123.4, 2, 246.8],
        [300, 2, 600],
        [480, 2, undefined],
        [1e308, 2, undefined],
        [1e308, 0.5, undefined],
        [Infinity, 0.5, undefined],
        [2 ** 53, 0.5, undefined],
        [NaN, 2, undefined],
        [0, 2, undefined],
        [-120, 2, undefined],
        [1e-300, 2, undefined],
    ])("%s BPM %s gives %s", (bpm, factor, want) => {
        expect(steppedBpm(bpm, factor)).toBe(want);
    });

    it("×2 pressed again and again stops at the fastest tempo a beat is followed at", () => {
        const seen = [90];
        for (let press = 0; press < 20; press++) {
            const next = steppedBpm(seen.at(-1)!, 2);
            if (next !== undefined) seen.push(next);
        }
        expect(seen).toEqual([90, 180, 360]);
    });
});
