import { describe, expect, it } from "vitest";
import { withDrawnRecords } from "../draw/testing/drawnRecords";
import { newProject, type Project } from "../project/document";
import {
    pressSubtitles,
    subtitlesButtonLabel,
    subtitlesEnabled,
    type SubtitlesButtonState,
    type SubtitlesDeps,
} from "./subtitlesExport";
import { capcutDoneTexts, capcutOffered, runCapCutExport, type CapCutRequest, type CapCutState } from "./capcutExport";

function fixture(title: string, voiced = true): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.75 });
    p.title = title;
    p.scenes = [
        {
            id: "scene_1",
            index: 0,
            narration: "one two",
            visualPrompt: "",
            durationMs: 2000,
            ...(voiced ? { audio: { path: "/a.mp3", durationMs: 2000 } } : {}),
        },
    ];
    return p;
}

describe("subtitles button", () => {
    it("is enabled by a voice take or word timings", () => {
        expect(subtitlesEnabled(fixture("t"))).toBe(true);
        const silent = fixture("t", false);
        expect(subtitlesEnabled(silent)).toBe(false);
        silent.scenes[0]!.words = [{ word: "one", startMs: 0, endMs: 100 }];
        expect(subtitlesEnabled(silent)).toBe(true);
    });

    async function press(p: Project, over: Partial<SubtitlesDeps>) {
        const shown: SubtitlesButtonState[] = [];
        const log: string[] = [];
        const asked: string[] = [];
        const timers: (() => void)[] = [];
        let written: { scenes: unknown; path: string } | undefined;
        await pressSubtitles(
            p,
            {
                renderPath: async (_id, name) => `/lib/renders/${name}.mp4`,
                saveDialog: async (d) => {
                    asked.push(d);
                    return "/out/subs.srt";
                },
                write: async (scenes, path) => {
                    written = { scenes, path };
                    return 2;
                },
                log: (l) => log.push(l),
                setTimer: (fn) => timers.push(fn),
                ...over,
            },
            (s) => shown.push(s),
        );
        timers.forEach((t) => t());
        return { shown: shown.map(subtitlesButtonLabel), log, asked, written };
    }

    it("saves spread words to the chosen file and returns to its label", async () => {
        const r = await press(fixture(""), {});
        expect(r.asked).toEqual(["/lib/renders/video.srt"]);
        expect(r.written?.path).toBe("/out/subs.srt");
        expect((r.written?.scenes as { words: unknown[] }[])[0]!.words).toHaveLength(2);
        expect(r.shown).toEqual(["Subtitles", "Saved", "Subtitles"]);
    });

    it.each([
        ["nothing written", async () => 0, []],
        [
            "a failure",
            async () => {
                throw "disk full";
            },
            ["subtitles: disk full"],
        ],
    ])("shows Could not save for %s", async (_n, write, log) => {
        const r = await press(fixture("a/b"), {
            write,
            renderPath: async () => {
                throw "none";
            },
        });
        expect(r.asked).toEqual(["a_b.srt"]);
        expect(r.shown).toEqual(["Subtitles", "Could not save", "Subtitles"]);
        expect(r.log).toEqual(log);
    });

    it("does nothing when the save dialog is dismissed", async () => {
        const r = await press(fixture("x"), { saveDialog: async () => null });
        expect(r.shown).toEqual([]);
        expect(r.written).toBeUndefined();
    });
});

describe("CapCut export", () => {
    it("is offered only with a drafts folder", () => {
        expect([
            capcutOffered({ draftDir: "/c/drafts" }),
            capcutOffered({ draftDir: null }),
            capcutOffered(undefined),
        ]).toEqual([true, false, false]);
    });

    it("sends the whole video with subtitle scenes and reports each step", async () => {
        const states: CapCutState[] = [];
        let sent: CapCutRequest | undefined;
        const project = fixture("");
        const end = await runCapCutExport(
            project,
            true,
            {
                project: () => project,
                prepare: [{ id: "drawn-clips", run: async (_, report) => report(1, 2) }],
                exportDraft: async (r) => {
                    sent = r;
                    return {
                        folder: "/c/drafts/x",
                        name: "Lumarro project",
                        registered: true,
                        srtPath: "/c/x.srt",
                        notes: [],
                    };
                },
            },
            (s) => states.push(s),
        );
        expect(states.map((s) => (s.phase === "working" ? s.status : s.phase))).toEqual([
            "Preparing media…",
            "Drawing cards 1/2…",
            "Copying media into the draft…",
            "done",
        ]);
        expect(sent).toMatchObject({
            name: "Lumarro project",
            copyMedia: true,
            request: { outPath: "", width: 1920, height: 1080 },
        });
        expect(sent?.subtitleScenes).toHaveLength(1);
        expect(end.phase === "done" && capcutDoneTexts(end.answer)).toEqual({
            heading: "Draft ready in CapCut",
            where: "Open CapCut and you'll find it as Lumarro project.",
            captions: "Captions saved as Lumarro project.srt in the same folder.",
        });
    });

    it("names the cards drawn before it in the draft", async () => {
        const opened = fixture("T");
        opened.scenes[0]!.shots = [{ id: "c", footage: "motion-graphic", visualPrompt: "one two", weight: 1 }];
        let current = opened;
        let sent: CapCutRequest | undefined;
        await runCapCutExport(
            opened,
            false,
            {
                project: () => current,
                prepare: [{ id: "drawn-clips", run: async () => void (current = withDrawnRecords(current)) }],
                exportDraft: async (r) => {
                    sent = r;
                    return { folder: "/c/drafts/T", name: "T", registered: true };
                },
            },
            () => {},
        );
        expect(sent?.request.scenes[0]).toMatchObject({ visualPath: "/clips/scene_1__c.mp4", visualKind: "video" });
    });

    it("shows the failure text", async () => {
        const project = fixture("T");
        const end = await runCapCutExport(
            project,
            false,
            { project: () => project, exportDraft: async () => Promise.reject("no space") },
            () => {},
        );
        expect(end).toEqual({ phase: "error", error: "no space" });
        expect(capcutDoneTexts({ folder: "f", name: "T", registered: false }).heading).toBe("Draft written");
    });
});
