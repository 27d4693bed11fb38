import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene } from "../../project/document";
import { fileNameOf, folderOf, lengthText, stepsShown, subtitlesLine, toolbarButtons } from "./timelineModel";

function project(scenes: Partial<Scene>[]): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
    p.scenes = scenes.map((s, i) => ({ id: `s${i}`, index: i, narration: "A line.", visualPrompt: "", ...s }));
    return p;
}

const picture = { kind: "image", source: "ai", path: "/p/1.png" } as const;

describe("timeline toolbar", () => {
    it.each<[string, Partial<Scene>[], boolean, boolean]>([
        ["nothing made yet", [{}], false, false],
        ["a voice take only", [{ audio: { path: "/a.mp3", durationMs: 2000 } }], false, true],
        ["word timings only", [{ words: [{ word: "A", startMs: 0, endMs: 300 }] }], false, true],
        [
            "a shot with a picture",
            [{}, { shots: [{ id: "x", footage: "ai-image", visualPrompt: "", weight: 1, visual: picture }] }],
            true,
            false,
        ],
        [
            "a motion graphic without a picture",
            [{ shots: [{ id: "x", footage: "motion-graphic", visualPrompt: "", weight: 1 }] }],
            true,
            false,
        ],
        [
            "a picture with a blank path",
            [
                {
                    shots: [
                        {
                            id: "x",
                            footage: "ai-image",
                            visualPrompt: "",
                            weight: 1,
                            visual: { ...picture, path: " " },
                        },
                    ],
                },
            ],
            false,
            false,
        ],
    ])("%s: Export MP4 %s, Subtitles %s", (_, scenes, exportOn, subtitlesOn) => {
        const b = toolbarButtons(project(scenes), null);
        expect(b.exportMp4.enabled).toBe(exportOn);
        expect(b.exportMp4.title).toBe(
            exportOn
                ? "Render the whole video into an MP4 file"
                : "Add a picture to a scene first — the video needs at least one picture or motion graphic to export",
        );
        expect(b.subtitles.enabled).toBe(subtitlesOn);
        expect(b.subtitles.title).toBe(
            subtitlesOn
                ? "Save the narration as an .srt subtitle file, for YouTube or any video player"
                : "This video has no voice to make subtitles from",
        );
    });

    it("offers To CapCut only with a drafts folder", () => {
        const p = project([{}]);
        expect(toolbarButtons(p, null).capcut.shown).toBe(false);
        expect(toolbarButtons(p, { draftDir: null }).capcut.shown).toBe(false);
        expect(toolbarButtons(p, { draftDir: "" }).capcut.shown).toBe(false);
        expect(toolbarButtons(p, { draftDir: "/l/CapCut/User Data/Projects/com.lveditor.draft" }).capcut.shown).toBe(
            true,
        );
    });
});

describe("export dialog lines", () => {
    const steps = [
        { id: "prepare", label: "Prepare" },
        { id: "scenes", label: "Scenes" },
        { id: "join", label: "Join" },
        { id: "sound", label: "Sound" },
    ] as const;

    it("marks the steps before the active one done, and all of them once the video is ready", () => {
        const at = (step: (typeof steps)[number]["id"], phase: "rendering" | "done") =>
            stepsShown({ steps: [...steps], step, phase })
                .map((s) => s.shown)
                .join(" ");
        expect(at("prepare", "rendering")).toBe("active todo todo todo");
        expect(at("join", "rendering")).toBe("done done active todo");
        expect(at("prepare", "done")).toBe("done done done done");
    });

    it("splits the saved path into its file and folder", () => {
        expect([fileNameOf("/home/u/My videos/video.mp4"), folderOf("/home/u/My videos/video.mp4")]).toEqual([
            "video.mp4",
            "/home/u/My videos",
        ]);
        expect(folderOf("/video.mp4")).toBe("/");
        expect(folderOf("video.mp4")).toBe("");
    });

    it("says what became of the subtitles, and the video's length", () => {
        expect(subtitlesLine(undefined)).toBeUndefined();
        expect(subtitlesLine({ saved: true, file: "video.srt" })).toBe("Subtitles saved beside it as video.srt");
        expect(subtitlesLine({ saved: false, error: "disk full" })).toBe(
            "The video is fine, but its subtitles could not be saved. disk full",
        );
        expect([lengthText(0), lengthText(75_000), lengthText(3_725_000)]).toEqual(["—", "1:15", "1:02:05"]);
    });
});
