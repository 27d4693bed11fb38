import { describe, expect, it } from "vitest";
import { NewerProjectError, openDocument } from "./migrate";
import { newProject } from "./document";

const fixedClock = { now: () => 1_700_000_000_000, random: () => 0.25 };

function stored(extra: Record<string, unknown>): Record<string, unknown> {
    return { ...JSON.parse(JSON.stringify(newProject(fixedClock))), ...extra };
}

describe("opening a stored project", () => {
    it.each([
        ["1.5", 1.5],
        ["-1", -1],
        ['"1"', "1"],
        ["none", undefined],
    ])("schemaVersion %s opens as format 0 and is upgraded", (_name, version) => {
        const doc = stored({ schemaVersion: version });
        if (version === undefined) delete doc.schemaVersion;
        const opened = openDocument(doc);
        expect(opened.found).toBe(0);
        expect(opened.upgraded).toBe(true);
        expect(opened.project.schemaVersion).toBe(1);
        expect(opened.logLine).toBe(`opened project ${doc.id} (ai, 0 scenes, format 0 upgraded to 1)`);
    });

    it("opens the current format without an upgrade", () => {
        const opened = openDocument(stored({ schemaVersion: 1, origin: "scenesync", scenes: [{ id: "scene_a" }] }));
        expect(opened.upgraded).toBe(false);
        expect(opened.logLine).toMatch(/\(scenesync, 1 scenes, format 1\)$/);
    });

    it("refuses a newer format with the update message and leaves the input untouched", () => {
        const doc = stored({ schemaVersion: 2 });
        const before = JSON.stringify(doc);
        let err: unknown;
        try {
            openDocument(doc);
        } catch (e) {
            err = e;
        }
        expect(err).toBeInstanceOf(NewerProjectError);
        const e = err as NewerProjectError;
        expect(e.found).toBe(2);
        expect(e.supported).toBe(1);
        expect(e.message).toBe(
            "This project was saved by a newer version of Lumarro (project format 2; this app reads up to 1). " +
                "Update the app to open it. Opening it here could lose what the newer version added.",
        );
        expect(JSON.stringify(doc)).toBe(before);
    });

    it("refuses something that is not a project", () => {
        expect(() => openDocument([1, 2])).toThrow(/damaged/);
        expect(() => openDocument(null)).toThrow(/damaged/);
    });
});

describe("normalisation", () => {
    it("fills missing and wrong-typed members and keeps unknown ones", () => {
        const opened = openDocument(
            {
                id: "proj_x",
                title: 7,
                scenes: "nope",
                voice: { provider: "elevenlabs", name: "Rachel", stability: 0.9 },
                llm: { provider: "openai", model: "gone-model" },
                director: { pacing: "punchy", palette: [], storyContinuity: 0, whiteboardScenes: "all" },
                auto: { enabled: true },
                chunkMode: "weird",
                futureThing: { keep: true },
            },
            "proj_x",
        );
        const p = opened.project;
        expect(p.title).toBe("");
        expect(p.scenes).toEqual([]);
        expect(p.tracks).toEqual([]);
        expect(p.voice).toMatchObject({
            provider: "elevenlabs",
            name: "Rachel",
            stability: 0.9,
            similarity: 0.75,
            style: 0,
            speakerBoost: true,
            temperature: 0.7,
        });
        expect(p.llm).toEqual({ provider: "openai", model: "gpt-6-luna" });
        expect(p.transcription).toBe("openai");
        expect(p.director.palette).toEqual(["ai-image", "stock-image", "stock-video"]);
        expect(p.director.storyContinuity).toBe(true);
        expect(p.director.pacing).toBe("punchy");
        expect("whiteboardScenes" in p.director).toBe(false);
        expect(p.auto).toEqual({
            enabled: true,
            imageProvider: "replicate",
            imageModel: "",
            stockProvider: "auto",
            continueOnError: true,
        });
        expect(p.chunkMode).toBe("auto");
        expect(p.futureThing).toEqual({ keep: true });
        expect(p.caption.font).toBe("Arial Black");
    });

    it("keeps a model of a provider without a list, and story continuity off only when explicitly false", () => {
        const p = openDocument(
            stored({ llm: { provider: "ollama", model: "llama9" }, director: { storyContinuity: false } }),
        ).project;
        expect(p.llm.model).toBe("llama9");
        expect(p.transcription).toBe("groq");
        expect(p.director.storyContinuity).toBe(false);
    });

    const boardScene = (on: boolean) => ({ id: "scene_" + on, narration: "", board: { on } });

    it.each([
        [
            "whiteboard with nothing drawn loses its kind and keeps boards off",
            { origin: "whiteboard", whiteboardStage: "plan", scenes: [boardScene(false)] },
            undefined,
            undefined,
        ],
        [
            "whiteboard template becomes a whiteboard project",
            { template: "whiteboard", scenes: [] },
            "whiteboard",
            "ready",
        ],
        [
            "old all-boards flag with a drawn scene becomes whiteboard",
            { director: { whiteboardScenes: "all" }, scenes: [boardScene(true)] },
            "whiteboard",
            "ready",
        ],
        ["drawn scenes without the flag are switched off", { scenes: [boardScene(true)] }, undefined, undefined],
        [
            "a whiteboard project with a drawn scene stays",
            { origin: "whiteboard", whiteboardStage: "making", scenes: [boardScene(true)] },
            "whiteboard",
            "making",
        ],
    ])("%s", (_name, extra, origin, stage) => {
        const p = openDocument(stored(extra)).project;
        expect(p.origin).toBe(origin);
        expect(p.whiteboardStage).toBe(stage);
        if (origin === "whiteboard" && (extra as { template?: string }).template) expect(p.template).toBeUndefined();
        if (!origin && p.scenes.length) expect(p.scenes[0]!.board).toEqual({ on: false });
    });

    it("renumbers scenes and keeps the chunk mode only when manual", () => {
        const p = openDocument(
            stored({
                chunkMode: "manual",
                scenes: [
                    { id: "a", index: 5 },
                    { id: "b", index: 9 },
                ],
            }),
        ).project;
        expect(p.scenes.map((s) => s.index)).toEqual([0, 1]);
        expect(p.chunkMode).toBe("manual");
    });
});
