import { describe, expect, it } from "vitest";
import { newProject, type Clock } from "../../project/document";
import { randomCameraMove } from "../../tables/camera";
import { buildSyncProject, NOT_LINED_UP, syncCaptionWords, type SliceRequest } from "./buildSync";
import { newDraft, type SyncDraft, type SyncItem } from "./syncDraft";

function clock(): Clock {
    let x = 7;
    return { now: () => 1_700_000_000_000, random: () => (x = (x * 48271) % 2147483647) / 2147483647 };
}

const item = (label: string, kind: SyncItem["kind"] = "image"): SyncItem => ({
    id: `it_${label}`,
    kind,
    path: `/lib/proj_s/media/${label}`,
    label,
    kenBurns: { ...randomCameraMove(() => 0.5), enabled: true },
});

function deps(drop?: number) {
    const asked: SliceRequest[] = [];
    const c = clock();
    return {
        asked,
        deps: {
            clock: c,
            base: () => newProject(c),
            slice: async (req: SliceRequest) => {
                asked.push(req);
                return req.cuts
                    .filter((_, i) => i !== drop)
                    .map((cut) => ({
                        sceneId: cut.sceneId,
                        path: `/lib/proj_s/audio/${cut.sceneId}.mp3`,
                        durationMs: cut.endMs - cut.startMs,
                    }));
            },
        },
    };
}

const WORDS = [
    { word: "Hello", startMs: 100, endMs: 600 },
    { word: " ", startMs: 700, endMs: 800 },
    { word: "world", startMs: 2900, endMs: 3400 },
    { word: "again.", startMs: 6500, endMs: 7000 },
];

function draft(fields: Partial<SyncDraft> = {}): SyncDraft {
    return {
        ...newDraft("proj_s"),
        audio: { path: "/lib/proj_s/audio/talk.wav", label: "talk.wav", durationMs: 9000 },
        items: [item("1.jpg"), item("2.mp4", "video"), item("3.png")],
        cuts: [3000, 6000],
        transcript: "Hello world again.",
        words: WORDS,
        ...fields,
    };
}

describe("building a sync", () => {
    it("one scene per slot with its slice, words, picture and move", async () => {
        const { asked, deps: d } = deps();
        const p = await buildSyncProject(draft(), d);
        expect(asked[0]!.sourcePath).toBe("/lib/proj_s/audio/talk.wav");
        expect(asked[0]!.cuts.map((c) => [c.startMs, c.endMs])).toEqual([
            [0, 3000],
            [3000, 6000],
            [6000, 9000],
        ]);
        expect([p.id, p.origin, p.title, p.scriptSource, p.targetScenes, p.caption.enabled]).toEqual([
            "proj_s",
            "scenesync",
            "talk",
            "voiceover",
            3,
            true,
        ]);
        expect(p.scenes.map((s) => [s.narration, s.audio?.sourceInMs, s.visual?.path, s.visual?.source])).toEqual([
            ["Hello world", 0, "/lib/proj_s/media/1.jpg", "upload"],
            ["", 3000, "/lib/proj_s/media/2.mp4", "upload"],
            ["again.", 6000, "/lib/proj_s/media/3.png", "upload"],
        ]);
        // Times relative to the slot, ends kept inside it.
        expect(p.scenes[0]!.words).toEqual([
            { word: "Hello", startMs: 100, endMs: 600 },
            { word: "world", startMs: 2900, endMs: 3000 },
        ]);
        expect(p.scenes.map((s) => s.animation?.kenBurns.enabled)).toEqual([true, false, true]);
        expect(p.voiceover?.words).toHaveLength(4);
        expect(p.director.transitionsEnabled).toBe(true);
    });

    it.each([
        ["slow zoom off stills every picture", { motion: false }, "scenes", [false, false, false]],
        ["no transcript: captions off", { words: [], transcript: "" }, "captions", false],
        ["named by the user", { name: "  My trip " }, "title", "My trip"],
        ["no fades", { fades: false }, "fades", false],
    ])("%s", async (_, fields, what, expected) => {
        const p = await buildSyncProject(draft(fields), deps().deps);
        const got = {
            scenes: p.scenes.map((s) => s.animation?.kenBurns.enabled),
            captions: p.caption.enabled,
            title: p.title,
            fades: p.director.transitionsEnabled,
        }[what];
        expect(got).toEqual(expected);
    });

    it("refuses timing that does not line up, and a slice that did not come back", async () => {
        await expect(buildSyncProject(draft({ cuts: [3000] }), deps().deps)).rejects.toThrow(NOT_LINED_UP);
        await expect(buildSyncProject(draft(), deps(1).deps)).rejects.toThrow(
            "The audio for picture 2 could not be cut.",
        );
    });

    it("guided scenes can be built before their pictures: the missing ones get no picture and a move of their own", async () => {
        const guide = [
            { id: "gs_1", startMs: 0, endMs: 4000, text: "Hello world" },
            { id: "gs_2", startMs: 4000, endMs: 9000, text: "again." },
        ];
        const p = await buildSyncProject(
            draft({ mode: "guided", guide, items: [item("1.jpg")], cuts: [] }),
            deps().deps,
            true,
        );
        expect(p.scenes.map((s) => [s.audio?.sourceInMs, s.visual?.path])).toEqual([
            [0, "/lib/proj_s/media/1.jpg"],
            [4000, undefined],
        ]);
        expect(p.scenes[1]!.animation?.kenBurns.enabled).toBe(true);
    });

    it("Exact Match with subtitles and no transcript spreads each cue's text over it by characters", () => {
        const cueFile = {
            label: "s.srt",
            text: "1\n00:00:01,000 --> 00:00:02,000\nab c\n\n2\n00:00:05,000 --> 00:00:04,000\nd\n",
        };
        expect(syncCaptionWords({ mode: "exact", words: [], cueFile })).toEqual([
            { word: "ab", startMs: 1000, endMs: 1600 },
            { word: "c", startMs: 1600, endMs: 2000 },
            { word: "d", startMs: 5000, endMs: 7000 },
        ]);
        expect(syncCaptionWords({ mode: "auto", words: [], cueFile })).toEqual([]);
    });

    it("beat mode: effects off, punch, and a flash on the drop only", async () => {
        const beats = Array.from({ length: 18 }, (_, i) => i * 500);
        const beatGrid = { bpm: 120, beats, downbeat: 0, barEnergy: [0.2, 0.3, 0.9, 0.9, 0.9] };
        const d = draft({ mode: "beat", beatGrid, cuts: [2000, 4000], fades: false });
        const p = await buildSyncProject(d, deps().deps);
        expect([p.sfx?.enabled, p.cutPunch, p.lightFx]).toEqual([
            false,
            0.5,
            { enabled: true, cuts: "all", style: "flash", strength: 0.8 },
        ]);
        expect(p.scenes.map((s) => s.lightFx)).toEqual([undefined, "none", "flash"]);
    });
});
